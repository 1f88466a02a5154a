/*
 * Shows a switch for a stored on/off setting together with a note saying why the switch is
 * disabled. The setting lives in the user defaults: the static accessors read and write it, and
 * refresh copies it into the widgets. A click writes first and refreshes after; the state of the
 * daily check reaches the row through setCheckUpdates.
 */
#include "views/AutoInstallRow.h"

#include "model/L.h"
#include "platform/UserDefaults.h"
#include "ui/SwitchToggle.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateRecords.h"

#include <QVBoxLayout>

AutoInstallRow::AutoInstallRow(QWidget* parent)
    : QWidget(parent), m_toggle(new SwitchToggle(L(QStringLiteral("自動でインストールする")))),
      m_note(new TextLabel(QString(), UIType::note(), Theme::sub()))
{
    m_note->setWrapping(true);
    // QAbstractButton emits clicked for clicks but not for setChecked, so refresh can set the
    // switch without writing the setting again.
    connect(m_toggle, &QAbstractButton::clicked, this, [this](bool on) {
        setAutoInstall(on);
        refresh();
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_toggle, 0, Qt::AlignLeading);
    column->addWidget(m_note);
    // The note takes the width of the form rather than wrapping at its own.
    QSizePolicy wraps(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wraps.setHeightForWidth(true);
    setSizePolicy(wraps);
    refresh();
}

bool AutoInstallRow::autoInstall()
{
    // A setting that was never stored reads as off.
    return UserDefaults::open()->value(QLatin1String(UpdateRecords::autoInstallKey), false).toBool();
}

void AutoInstallRow::setAutoInstall(bool on)
{
    UserDefaults::open()->setValue(QLatin1String(UpdateRecords::autoInstallKey), on);
}

void AutoInstallRow::setCheckUpdates(bool on)
{
    m_checkUpdates = on;
    refresh();
}

// Where the application sits is read again each time, as it can be moved while it runs.
void AutoInstallRow::refresh()
{
    const bool canReplace = UpdateInstaller::canReplaceRunningApp();
    m_toggle->setChecked(autoInstall());
    m_toggle->setEnabled(m_checkUpdates && canReplace);
    // A location that cannot be replaced outranks the daily check, so one reason shows at a time;
    // with neither, the empty note is hidden.
    QString note;
    if (!canReplace)
        note = L(QStringLiteral("「アプリケーション」フォルダに入れて開いたときに使えます"));
    else if (!m_checkUpdates)
        note = L(QStringLiteral("「1日1回確認する」がオフのあいだは、自動でインストールしません"));
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}
