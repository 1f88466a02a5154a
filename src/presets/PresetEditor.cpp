/*
 * Edits one preset in place, without a save button. Changes pass through edit(), which alters a
 * copy of the model's current preset and hands it back with the undo stack. When the model signals
 * presetsChanged, refresh() copies the preset into m_preset and sets the controls from it.
 * m_preset is therefore what the controls show, while live() is what the model holds. The two text
 * fields keep typing to themselves until it is committed; m_nameEdited and m_customEdited mark
 * typing still waiting, which refresh() must not overwrite.
 */
#include "presets/PresetEditor.h"

#include "engine/AppModel.h"
#include "model/AppEntry.h"
#include "model/DurationOption.h"
#include "model/DurationParser.h"
#include "model/Edition.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "model/RawValue.h"
#include "platform/RunningApps.h"
#include "presets/BlankTrim.h"
#include "presets/PresetTile.h"
#include "presets/PresetsTab.h"
#include "ui/ActionButton.h"
#include "ui/ConditionsField.h"
#include "ui/DimMinutesMenu.h"
#include "ui/InputFocusRing.h"
#include "ui/LidText.h"
#include "ui/MenuTitle.h"
#include "ui/QuietFocusWindow.h"
#include "ui/SubmitField.h"
#include "ui/SwitchToggle.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/UIType.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QSet>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int labelWidth = 96;
constexpr int rowSpacing = 12;
constexpr int rowHeight = 30;
constexpr int sidePadding = 20;
constexpr int columns = 5;
// What a row has left beside its label: the editor's width less 40 of side padding, 96 of label
// and 12 of spacing, so 148 less. makeDisplay() uses it to choose between one line and two.
constexpr int controlsWidth = PresetsTab::editorWidth - 2 * sidePadding - labelWidth - rowSpacing;
constexpr qreal offOpacity = 0.4;
const QSize iconTileSize(34, 32);
const QSize durationTileSize(0, 30);

QString withoutBlanks(QString text)
{
    // Takes out ordinary spaces only, so "1 時間" becomes "1時間"; a full-width space would stay.
    text.remove(QLatin1Char(' '));
    return text;
}

TextLabel* noteLabel(const QString& text = QString())
{
    return new TextLabel(text, UIType::note(), Theme::sub());
}

QHBoxLayout* centredLine(QWidget* box)
{
    // With a null box the layout belongs to nobody yet and the caller has to add it to another
    // layout, as makeFooter() does.
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    return line;
}

// Stored typing is the window's step from then on: the field keeps its text but no undo of its
// own, so that Ctrl+Z takes back the stored change instead of only the field's text.
void forgetTyping(QLineEdit* field)
{
    // setText() moves the cursor to the end, so its place is kept and put back. It does not emit
    // textEdited, so the field is not marked as edited again.
    const int cursor = field->cursorPosition();
    field->setText(field->text()); // setText drops the field's undo history
    field->setCursorPosition(cursor);
}

} // namespace

PresetEditor::PresetEditor(AppModel& model, RunningApps& apps, const QUuid& id, std::function<QUndoStack*()> undo,
                           QWidget* parent)
    : QWidget(parent), m_model(model), m_apps(apps), m_id(id), m_undo(std::move(undo))
{
    // Comes before the rows are built because the controls' bindings read m_preset. For an id the
    // model does not know, m_preset keeps its defaults.
    if (const auto preset = live())
        m_preset = *preset;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sidePadding, 16, sidePadding, 16);
    column->setSpacing(12);
    column->addWidget(makeRow(L(QStringLiteral("名前")), makeName(), false));
    column->addWidget(makeRow(L(QStringLiteral("アイコン")), makeIcons(), false));
    column->addWidget(makeRow(L(QStringLiteral("時間")), makeTime(), true));
    column->addWidget(makeRow(L(QStringLiteral("ディスプレイ")), makeDisplay(), true));
    column->addWidget(makeRow(L(QStringLiteral("終わったら")), makeThen(), false));
    // In an edition without a lid the row is not made, which is why refresh() tests m_lid before
    // using it.
    if (Edition::hasLid) {
        m_lid = new SwitchToggle(LidText::switchLabel(false));
        // clicked comes from the user and not from setChecked(), so refresh() can set the switch
        // without storing anything.
        connect(m_lid, &QAbstractButton::clicked, this,
                [this](bool on) { edit("閉じたときの設定の変更", [on](UserPreset& p) { p.spec.lid = on; }); });
        column->addWidget(makeRow(L(QStringLiteral("閉じたとき")), m_lid, false));
    }
    m_conditions = new ConditionsField(
        Binding<RunConditions>{[this] { return m_preset.spec.conditions.value_or(RunConditions()); },
                               [this](const RunConditions& c) {
                                   // Conditions that were all cleared are stored as no value, so
                                   // the preset compares equal to one that never had any and
                                   // edit() sees no change between the two.
                                   edit("条件の変更", [&](UserPreset& p) {
                                       p.spec.conditions = c.isEmpty() ? std::nullopt : std::optional<RunConditions>(c);
                                   });
                               }});
    column->addWidget(makeRow(L(QStringLiteral("条件")), m_conditions, false));
    column->addStretch(1);
    column->addWidget(makeFooter());

    // A fresh editor shows the preset as it is now.
    m_name->setText(m_preset.name);
    // Loaded whatever the kind is, because reloadFields() touches this field only while the kind
    // is custom.
    m_custom->setText(m_preset.spec.customSeconds ? Fmt::jp(*m_preset.spec.customSeconds) : QString());

    // Connected once the controls exist, since both slots write to them.
    connect(&model, &AppModel::presetsChanged, this, &PresetEditor::refresh);
    connect(&model, &AppModel::phaseChanged, this, &PresetEditor::refreshStart);
    connect(&model, &AppModel::busyMessageChanged, this, &PresetEditor::refreshStart);
    refresh();
}

std::optional<UserPreset> PresetEditor::live() const
{
    // Searches afresh on each call and returns a copy, so the result stays usable while the model
    // changes its list. No value means that the preset has been deleted.
    const QList<UserPreset> presets = m_model.presets();
    const auto it =
        std::find_if(presets.cbegin(), presets.cend(), [this](const UserPreset& p) { return p.id == m_id; });
    return it == presets.cend() ? std::nullopt : std::optional<UserPreset>(*it);
}

// Compared with the live preset, not with the last one seen: a change made meanwhile elsewhere
// is neither lost nor recorded a second time.
void PresetEditor::edit(const char* action, const std::function<void(UserPreset&)>& change)
{
    // action is a UTF-8 source text; its translation is passed along with the undo stack as the
    // name of the change.
    const QString name = L(QString::fromUtf8(action));
    const std::optional<UserPreset> current = live();
    if (!current)
        return;
    UserPreset copy = *current;
    change(copy);
    // A choice that changes nothing, such as a click on the icon already selected, must not reach
    // the model or leave an empty undo step.
    if (copy == *current)
        return;
    // The stack is asked for at the time of the edit, not kept, so the callback may answer
    // differently later. Without a callback the change goes in with a null stack.
    m_model.updatePreset(copy, m_undo ? m_undo() : nullptr, name);
}

void PresetEditor::commitName()
{
    // Enter, loss of focus and hiding can all lead here for the same typing; the flag lets the
    // first call store it and makes the others return.
    if (!m_nameEdited)
        return;
    // Cleared before edit(), because the model's signal may run reloadFields() during that call,
    // and the field must count as committed by then.
    m_nameEdited = false;
    const QString name = trimBlanks(m_name->text());
    edit("名前の変更", [&](UserPreset& p) { p.name = name; });
    forgetTyping(m_name);
}

void PresetEditor::commitCustom()
{
    if (!m_customEdited)
        return;
    m_customEdited = false;
    // Text that cannot be read changes nothing in the preset. The flag is already clear, so the
    // next refresh() of a custom preset replaces that text with the stored duration.
    const std::optional<qint64> seconds = DurationParser::parse(trimBlanks(m_custom->text()));
    if (!seconds)
        return;
    forgetTyping(m_custom);
    // Zero means no limit here, as the preview says. customSeconds is left alone, so choosing
    // "自分で入力" again brings the earlier duration back.
    if (*seconds < 1) {
        edit("時間の変更", [](UserPreset& p) { p.spec.kind = RunSpec::Kind::infinite; });
        return;
    }
    // Changes the seconds alone; the field is shown only for the custom kind, so the kind needs no
    // setting.
    edit("時間の変更", [&](UserPreset& p) { p.spec.customSeconds = *seconds; });
}

QString PresetEditor::customPreviewText(const QString& text)
{
    // Uses the same limits as commitCustom(): unreadable, below one second for no limit, or a
    // duration. The user thus sees before committing what the text will mean.
    const std::optional<qint64> seconds = DurationParser::parse(text);
    if (!seconds)
        return L(QStringLiteral("時間として読めません"));
    if (*seconds < 1)
        return L(QStringLiteral("無制限"));
    return QStringLiteral("= ") + Fmt::jp(*seconds);
}

QList<PresetEditor::AppChoice> PresetEditor::appChoices(const QList<RunningApp>& running, const RunSpec& spec,
                                                        qint64 selfPid)
{
    QList<AppChoice> choices;
    QSet<QString> ids;
    for (const RunningApp& app : running) {
        // Leaves out background processes, this program itself and applications without an id,
        // which could not be stored. Of several processes with one id the first is kept, so two
        // instances of an application give one entry.
        if (!app.regular || app.pid == selfPid || app.bundleId.isEmpty() || ids.contains(app.bundleId))
            continue;
        ids.insert(app.bundleId);
        choices.append({app.bundleId, app.name.value_or(app.bundleId)});
    }
    // The application already stored in the preset stays on offer even when it is not running. Its
    // id is checked against the set, so it does not appear twice.
    if (spec.appBundleID && !spec.appBundleID->isEmpty() && !ids.contains(*spec.appBundleID))
        choices.append({*spec.appBundleID, spec.appName.value_or(*spec.appBundleID)});
    const QCollator collator = AppEntry::nameCollator();
    // Sorted after the stored application is added, so that it takes its place by name. Equal
    // names keep the order they came in.
    std::stable_sort(choices.begin(), choices.end(),
                     [&](const AppChoice& a, const AppChoice& b) { return collator.compare(a.name, b.name) < 0; });
    return choices;
}

QWidget* PresetEditor::makeRow(const QString& title, QWidget* controls, bool top)
{
    auto* row = new QWidget;
    row->setMinimumHeight(rowHeight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(rowSpacing);
    auto* label = noteLabel(title);
    label->setFixedWidth(labelWidth);
    // For controls of several lines the label sits at the top, 6 pixels down, to stand level with
    // the first line instead of the middle.
    if (top)
        label->setContentsMargins(0, 6, 0, 0);
    const Qt::Alignment align = top ? Qt::AlignTop : Qt::AlignVCenter;
    line->addWidget(label, 0, align);
    line->addWidget(controls, 0, align);
    // Takes up the spare width, so the controls stay next to the label.
    line->addStretch(1);
    return row;
}

QWidget* PresetEditor::makeName()
{
    m_name = new SubmitField;
    m_name->setFixedWidth(240);
    m_name->setFont(UIType::body());
    m_name->setPlaceholderText(L(QStringLiteral("例: 発表・会議")));
    inputFocusRing(m_name);
    // textEdited reports the user's typing but not setText(), so loading a stored name does not
    // count as an edit.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameEdited = true; });
    connect(m_name, &SubmitField::submitted, this, &PresetEditor::commitName);
    connect(m_name, &QLineEdit::editingFinished, this, &PresetEditor::commitName);
    return m_name;
}

QWidget* PresetEditor::makeIcons()
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    for (const QString& icon : UserPreset::icons()) {
        auto* tile = new PresetTile(PresetTile::Content::icon, icon, iconTileSize);
        // The click only stores the icon; which tile looks selected is decided in refresh(), so an
        // undo moves the selection too.
        connect(tile, &QAbstractButton::clicked, this,
                [this, icon] { edit("アイコンの変更", [&](UserPreset& p) { p.icon = icon; }); });
        line->addWidget(tile);
        m_icons << tile;
    }
    return box;
}

QWidget* PresetEditor::makeTime()
{
    auto* box = new QWidget;
    box->setFixedWidth(controlsWidth);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* grid = new QGridLayout;
    grid->setSpacing(5);
    // m_durations gets its tiles in the order of this list, and refresh() pairs the two by index,
    // so neither order may change alone.
    const QList<DurationOption>& options = DurationOption::all();
    for (qsizetype i = 0; i < options.size(); ++i) {
        const DurationOption& option = options.at(i);
        auto* tile = new PresetTile(PresetTile::Content::text, withoutBlanks(option.label()), durationTileSize);
        // The lambda keeps its own copy of the key, as it runs long after the loop.
        const QString key = option.key;
        connect(tile, &QAbstractButton::clicked, this, [this, key] {
            // Kind and key change in one edit, so a single undo takes both back.
            edit("時間の変更", [&](UserPreset& p) {
                p.spec.kind = RunSpec::Kind::duration;
                p.spec.durationKey = key;
            });
        });
        // Fills the grid row by row, five to a row: index 7 goes to row 1, column 2.
        grid->addWidget(tile, int(i) / columns, int(i) % columns);
        m_durations << tile;
    }
    m_other = new PresetTile(PresetTile::Content::text, L(QStringLiteral("その他")), durationTileSize);
    makeOtherMenu();
    connect(m_other, &QAbstractButton::clicked, this,
            [this] { m_otherMenu->popup(m_other->mapToGlobal(QPoint(0, m_other->height()))); });
    const int last = int(options.size());
    // "その他" takes the cell after the last duration: after 9 options that is row 1, column 4, and
    // after 10 it opens row 2.
    grid->addWidget(m_other, last / columns, last % columns);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    column->addWidget(makeDetail(), 0, Qt::AlignHCenter);
    return box;
}

void PresetEditor::makeOtherMenu()
{
    m_otherMenu = new QMenu(this);
    m_untilItem = m_otherMenu->addAction(menuTitle(L(QStringLiteral("時刻を指定"))));
    connect(m_untilItem, &QAction::triggered, this, [this] {
        edit("時間の変更", [](UserPreset& p) {
            p.spec.kind = RunSpec::Kind::until;
            // A time chosen earlier survives a change to another kind and back; 18:00 is the start
            // for a preset that has none.
            p.spec.untilHour = p.spec.untilHour.value_or(18);
            p.spec.untilMinute = p.spec.untilMinute.value_or(0);
        });
    });
    m_customItem = m_otherMenu->addAction(menuTitle(L(QStringLiteral("自分で入力"))));
    connect(m_customItem, &QAction::triggered, this, [this] {
        edit("時間の変更", [](UserPreset& p) {
            p.spec.kind = RunSpec::Kind::custom;
            // 5400 seconds, an hour and a half, matches the field's placeholder and is used when
            // no duration was stored before.
            p.spec.customSeconds = p.spec.customSeconds.value_or(5400);
        });
    });
    m_appsMenu = m_otherMenu->addMenu(menuTitle(L(QStringLiteral("アプリが終わるまで"))));
    // Applications start and end while the menu is closed: what it offers is decided as it opens.
    connect(m_otherMenu, &QMenu::aboutToShow, this, &PresetEditor::fillAppsMenu);
    // Also filled now, so that the submenu's item is enabled or disabled correctly before the menu
    // first opens.
    fillAppsMenu();
    m_infiniteItem = m_otherMenu->addAction(menuTitle(L(QStringLiteral("無制限"))));
    connect(m_infiniteItem, &QAction::triggered, this,
            [this] { edit("時間の変更", [](UserPreset& p) { p.spec.kind = RunSpec::Kind::infinite; }); });
}

void PresetEditor::fillAppsMenu()
{
    // clear() deletes the actions that the menu owns, and their connections with them, so
    // refilling does not pile up old handlers.
    m_appsMenu->clear();
    const auto choices = appChoices(m_apps.applications(), m_preset.spec, QCoreApplication::applicationPid());
    for (const AppChoice& choice : choices) {
        QAction* item = m_appsMenu->addAction(menuTitle(choice.name));
        item->setData(choice.bundleID);
        // choice is captured by value because the list is gone when the item is clicked.
        connect(item, &QAction::triggered, this, [this, choice] {
            edit("時間の変更", [&](UserPreset& p) {
                p.spec.kind = RunSpec::Kind::watch;
                // The name is stored beside the id, so refresh() and appChoices() can still show
                // it when the application is not running.
                p.spec.appBundleID = choice.bundleID;
                p.spec.appName = choice.name;
            });
        });
    }
    // An empty submenu would open nothing: the item says it has nothing to offer.
    m_appsMenu->menuAction()->setEnabled(!choices.isEmpty());
}

QWidget* PresetEditor::makeDetail()
{
    auto* box = new QWidget;
    auto* line = centredLine(box);

    m_untilLine = new QWidget;
    auto* until = centredLine(m_untilLine);
    m_time = new QTimeEdit;
    m_time->setDisplayFormat(QStringLiteral("H:mm"));
    m_time->setFont(UIType::body());
    inputFocusRing(m_time);
    // Each change of the time is stored at once, with no commit step as in the text fields.
    // timeChanged is also emitted for setTime(), which is why refresh() blocks the signal.
    connect(m_time, &QTimeEdit::timeChanged, this, [this](QTime time) {
        edit("時刻の変更", [&](UserPreset& p) {
            p.spec.untilHour = time.hour();
            p.spec.untilMinute = time.minute();
        });
    });
    until->addWidget(m_time, 0, Qt::AlignVCenter);
    until->addWidget(noteLabel(L(QStringLiteral("まで"))), 0, Qt::AlignVCenter);

    m_customLine = new QWidget;
    auto* custom = centredLine(m_customLine);
    m_custom = new SubmitField;
    m_custom->setFixedWidth(120);
    m_custom->setFont(UIType::body());
    m_custom->setPlaceholderText(QStringLiteral("1h30m"));
    inputFocusRing(m_custom);
    m_preview = noteLabel();
    connect(m_custom, &QLineEdit::textEdited, this, [this] { m_customEdited = true; });
    // textChanged, unlike textEdited, also reports setText(), so the preview follows values loaded
    // from the preset.
    connect(m_custom, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_preview->setText(customPreviewText(text)); });
    connect(m_custom, &SubmitField::submitted, this, &PresetEditor::commitCustom);
    connect(m_custom, &QLineEdit::editingFinished, this, &PresetEditor::commitCustom);
    custom->addWidget(m_custom, 0, Qt::AlignVCenter);
    custom->addWidget(m_preview, 0, Qt::AlignVCenter);

    m_detail = noteLabel();
    line->addWidget(m_untilLine, 0, Qt::AlignVCenter);
    line->addWidget(m_customLine, 0, Qt::AlignVCenter);
    line->addWidget(m_detail, 0, Qt::AlignVCenter);
    // As tall as its tallest line whatever the kind shows (a duration shows none), so that choosing
    // another kind moves no row below it.
    box->setMinimumHeight(
        std::max({m_untilLine->sizeHint().height(), m_customLine->sizeHint().height(), m_detail->sizeHint().height()}));
    return box;
}

QWidget* PresetEditor::makeDisplay()
{
    QList<std::pair<DisplayChoice, QString>> options;
    // Offers the choices in the order of allDisplayChoices, with the label of each.
    for (const DisplayChoice choice : allDisplayChoices)
        options.append({choice, label(choice)});
    m_display = new SegmentedChoice<DisplayChoice>(
        options, Binding<DisplayChoice>{[this] { return m_preset.spec.display(); },
                                        [this](const DisplayChoice& c) {
                                            edit("ディスプレイの変更", [&](UserPreset& p) { p.spec.setDisplay(c); });
                                        }});
    m_dim = new DimMinutesMenu(Binding<int>{[this] { return m_preset.spec.dimMinutesValue(); },
                                            [this](const int& minutes) {
                                                edit("暗くするまでの分の変更",
                                                     [&](UserPreset& p) { p.spec.setDimMinutesValue(minutes); });
                                            }});
    auto* box = new QWidget;
    // Both controls share a line only when their widths and the gap of 8 fit: 250 + 8 + 100 needs
    // 358. Otherwise, as with longer labels in another language, they stand one above the other.
    const bool fits = m_display->sizeHint().width() + 8 + m_dim->sizeHint().width() <= controlsWidth;
    QBoxLayout* layout = fits ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(fits ? 8 : 6);
    layout->addWidget(m_display, 0, fits ? Qt::AlignVCenter : Qt::AlignLeading);
    layout->addWidget(m_dim, 0, fits ? Qt::AlignVCenter : Qt::AlignLeading);
    return box;
}

QWidget* PresetEditor::makeThen()
{
    QList<std::pair<QString, QString>> options;
    for (const ThenAction action : allCases<ThenAction>())
        options.append({rawValue(action), shortLabel(action)});
    m_then = new SegmentedChoice<QString>(
        options, Binding<QString>{[this] { return m_preset.spec.thenAction; },
                                  [this](const QString& word) {
                                      // The preset holds the action as its raw word, the same word
                                      // that the options carry, so no conversion is needed either
                                      // way.
                                      edit("終わったらの変更", [&](UserPreset& p) { p.spec.thenAction = word; });
                                  }});
    return m_then;
}

QWidget* PresetEditor::makeFooter()
{
    auto* footer = new QWidget;
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    // The colour goes through Themed and not straight into the palette, since Theme::line() is a
    // themed colour.
    Themed::setColor(rule, QPalette::Window, Theme::line());
    column->addWidget(rule);

    auto* line = centredLine(nullptr);
    line->addWidget(noteLabel(L(QStringLiteral("変更はその場で保存します（⌘Z で戻せます）"))), 0, Qt::AlignVCenter);
    line->addStretch(1);
    m_start = new ActionButton(
        ActionKind::sub,
        {LabelPart::iconPart(QStringLiteral("play_arrow"), 18, true), LabelPart::textPart(L(QStringLiteral("始める")))},
        4);
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        // Starts what the model holds now, not m_preset; once the preset is deleted the click does
        // nothing.
        if (const auto preset = live())
            m_model.start(preset->spec);
    });
    m_delete = new ActionButton(
        ActionKind::stop,
        {LabelPart::iconPart(QStringLiteral("delete"), 18, false), LabelPart::textPart(L(QStringLiteral("削除")))}, 4);
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        // Deletion gets the same undo stack as the edits, so it can be taken back in order with
        // them.
        if (const auto preset = live())
            m_model.deletePreset(*preset, m_undo ? m_undo() : nullptr);
    });
    line->addWidget(m_start, 0, Qt::AlignVCenter);
    line->addWidget(m_delete, 0, Qt::AlignVCenter);
    column->addLayout(line);
    return footer;
}

void PresetEditor::refresh()
{
    const std::optional<UserPreset> current = live();
    if (!current)
        return; // deleted: the tab replaces the editor
    // Has to come first: the bindings of the display, dimming, action and conditions controls read
    // m_preset when they are refreshed below.
    m_preset = *current;
    const RunSpec& spec = m_preset.spec;
    for (PresetTile* tile : std::as_const(m_icons))
        tile->setSelected(tile->value() == m_preset.icon);
    const QList<DurationOption>& options = DurationOption::all();
    for (qsizetype i = 0; i < m_durations.size(); ++i)
        m_durations.at(i)->setSelected(spec.kind == RunSpec::Kind::duration && spec.durationKey == options.at(i).key);
    // The four kinds other than duration are reached through this tile's menu, so it stands for
    // any of them.
    m_other->setSelected(spec.kind != RunSpec::Kind::duration);

    m_untilLine->setVisible(spec.kind == RunSpec::Kind::until);
    m_customLine->setVisible(spec.kind == RunSpec::Kind::custom);
    {
        // Without the blocker, setting the time would emit timeChanged and store it as if the user
        // had chosen it, even the 18:00 shown for a preset without a time.
        const QSignalBlocker blocker(m_time);
        m_time->setTime(QTime(spec.untilHour.value_or(18), spec.untilMinute.value_or(0)));
    }
    switch (spec.kind) {
    case RunSpec::Kind::watch:
        // A stored application without a name is shown with a general word.
        m_detail->setText(L(QStringLiteral("%@ が終わるまで（始めるときに起動している必要があります）"),
                            spec.appName.value_or(L(QStringLiteral("アプリ")))));
        break;
    case RunSpec::Kind::infinite:
        m_detail->setText(L(QStringLiteral("停止するまで")));
        break;
    default:
        m_detail->clear();
    }
    // Hidden for the other kinds, so that an empty label takes no spacing in the line.
    m_detail->setVisible(spec.kind == RunSpec::Kind::watch || spec.kind == RunSpec::Kind::infinite);

    m_display->refresh();
    m_dim->refresh();
    const bool dim = spec.display() == DisplayChoice::dim;
    // The minutes apply to the dimming choice alone; for the others the menu stays in place, faded
    // and disabled, so the row does not change its layout.
    m_dim->setEnabled(dim);
    Themed::setOpacity(m_dim, dim ? 1 : offOpacity);
    m_then->refresh();
    if (m_lid)
        m_lid->setChecked(spec.lid);
    m_conditions->refresh();
    // Comes after m_preset is renewed, because it compares the fields' text with the stored
    // values.
    reloadFields();
    refreshStart();
}

// A field the user has not typed into since it was last loaded or committed shows the stored
// value again when that changed (an undo, "自分で入力"); typed text is never overwritten, and a
// stored value that the text already reads as (a name typed with blanks) leaves the text as typed.
void PresetEditor::reloadFields()
{
    if (!m_nameEdited && trimBlanks(m_name->text()) != m_preset.name)
        m_name->setText(m_preset.name);
    const RunSpec& spec = m_preset.spec;
    // Compares durations, not spellings: with 5400 stored, any text that reads as 5400 stays.
    // Unreadable text gives no value, differs from the stored one and is replaced.
    if (!m_customEdited && spec.kind == RunSpec::Kind::custom && spec.customSeconds &&
        DurationParser::parse(trimBlanks(m_custom->text())) != spec.customSeconds)
        m_custom->setText(Fmt::jp(*spec.customSeconds));
}

void PresetEditor::refreshStart()
{
    // Runs on its own when the phase or the busy message changes, so the button follows the model
    // without reloading the fields.
    m_start->setEnabled(m_model.phase() != Phase::running && !m_model.isBusy());
}

void PresetEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first showing alone may take the focus; switching away and back leaves it where it is.
    if (m_appeared)
        return;
    m_appeared = true;
    // An empty name marks a preset that still needs one, so typing can begin there at once.
    if (m_preset.name.isEmpty())
        QuietFocus::focusOnOpen(m_name);
}

void PresetEditor::hideEvent(QHideEvent* event)
{
    // Hiding may come before the field reports the end of editing, so a typed name is stored here.
    // If it was stored already, the call does nothing.
    commitName();
    QWidget::hideEvent(event);
}
