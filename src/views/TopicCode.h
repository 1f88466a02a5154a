#pragma once

#include <QImage>
#include <QWidget>

// The push topic as a QR code for the phone's camera: the code on white, or an empty square when
// there is no topic or no code can be made.
class TopicCode : public QWidget {
    Q_OBJECT

public:
    explicit TopicCode(QWidget* parent = nullptr);

    void setTopic(const QString& topic);
    bool hasCode() const { return !m_code.isNull(); }
    QImage code() const { return m_code; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_code;
};
