#pragma once

#include <QLayout>
#include <QList>
#include <QSizeF>

#include <optional>

// A layout that places its items at their ideal sizes left to right and starts a new row when the
// next item would pass the available width. An item wider than the width stays alone on its row at
// its full width. Items are top-aligned in their row; rows are left-aligned.
class FlowRow : public QLayout {
    Q_OBJECT

public:
    // The positions of a row's items, and the row's size.
    struct Row {
        QList<int> indices;
        qreal width = 0;
        qreal height = 0;
    };

    explicit FlowRow(QWidget* parent = nullptr, int spacing = 6);
    ~FlowRow() override;

    // nullopt: unlimited width.
    static QList<Row> arrange(const QList<QSizeF>& sizes, std::optional<qreal> width, qreal spacing);
    // Width: the proposed one when given, else the widest row; height: rows plus the spacing between them.
    static QSizeF size(const QList<Row>& rows, std::optional<qreal> width, qreal spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> shownItems() const; // hidden widgets take no place
    QList<QSizeF> itemSizes() const;
    qreal gap() const;

    QList<QLayoutItem*> m_items;
};
