/*
 * Opens and closes a popover with the model's recent runs. A click goes to toggle, which closes a
 * popover that still exists or has makeList build a list from the model's history. The list is a
 * snapshot: it is built afresh for each opening, and nothing here updates it while it is shown.
 */
#include "views/HistoryButton.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QLocale>
#include <QVBoxLayout>

namespace {

constexpr int listWidth = 460;

QWidget* row(const HistoryEntry& entry)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(10);
    // The start is turned into local time first. A run started on 5 March at 09:07 local time
    // reads "03/05 9:07", since H gives no leading zero.
    const QString when = QLocale(QLocale::Japanese, QLocale::Japan)
                             .toString(entry.startedAt.toLocalTime(), QStringLiteral("MM/dd H:mm"));
    auto* whenText = new TextLabel(when, UIType::note(), Theme::sub());
    // The fixed width lines up the texts of all rows, at 8 + 78 + 10 = 96 pixels from the row's
    // left edge.
    whenText->setFixedWidth(78);
    layout->addWidget(whenText, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new TextLabel(entry.spec.summary(), UIType::body(), Theme::ink()));
    texts->addWidget(new TextLabel(entry.resultText(), UIType::note(), Theme::sub()));
    layout->addLayout(texts, 1);
    return line;
}

} // namespace

HistoryButton::HistoryButton(AppModel& model, QWidget* parent)
    : IconButton(QStringLiteral("history"), 20, 32, Theme::sub(), parent), m_model(model)
{
    const QString help = L(QStringLiteral("最近の履歴"));
    setHelp(help, help);
    connect(this, &QAbstractButton::clicked, this, &HistoryButton::toggle);
}

void HistoryButton::toggle()
{
    // m_popover is a QPointer, so it turns null by itself when the popover is destroyed, and the
    // next click opens a new one.
    if (m_popover) {
        m_popover->close();
        return;
    }
    m_popover = new Popover(this, makeList());
    m_popover->present();
}

// The plain list of recent runs, newest first, as the model keeps them.
QWidget* HistoryButton::makeList() const
{
    auto* list = new QWidget;
    list->setFixedWidth(listWidth);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(new TextLabel(L(QStringLiteral("最近")), UIType::heading()));
    const QList<HistoryEntry> history = m_model.history();
    if (history.isEmpty()) {
        auto* empty = new TextLabel(L(QStringLiteral("まだ履歴はありません。始めると、ここに残ります")), UIType::note(),
                                    Theme::sub());
        empty->setWrapping(true);
        column->addWidget(empty);
        return list;
    }
    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    for (const HistoryEntry& entry : history)
        rows->addWidget(row(entry));
    column->addLayout(rows);
    return list;
}
