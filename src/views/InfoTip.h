#pragma once

#include "ui/IconButton.h"
#include "ui/Popover.h"

#include <QPointer>

// The information button: a quiet "info" icon whose click shows an explanation in a popover.
class InfoTip : public IconButton {
    Q_OBJECT

public:
    explicit InfoTip(const QString& text, QWidget* parent = nullptr);

    QString explanation() const { return m_text; }
    void setExplanation(const QString& text) { m_text = text; }
    bool isShown() const { return m_popover != nullptr; }
    Popover* popover() const { return m_popover; }

private:
    void toggle();

    QString m_text;
    QPointer<Popover> m_popover;
};
