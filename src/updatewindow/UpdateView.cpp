/*
 * Builds the update window's content out of plain widgets and keeps it in step with an
 * UpdateModel. A change in the model or the appearance reaches modelChanged(), which compares a
 * summary of what is laid out with what should be. If they match, it only moves the progress and
 * the checkbox; otherwise rebuild() replaces the whole body and fits the window's height. While
 * the body is built, the phase's function also sets the actions for Return and Escape, so keys and
 * buttons run the same code. Those actions hold a bare model pointer, so whoever runs one checks
 * the guarded m_model or a copy of it first.
 */
#include "updatewindow/UpdateView.h"

#include "platform/AppBundle.h"
#include "ui/AppearanceState.h"
#include "ui/FocusRingOverlay.h"
#include "update/UpdateInstaller.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using Kind = UpdateModel::Phase::Kind;

// The progress bar: a track the full width and a filled capsule of at least one dot.
class UpdateProgressBar : public QWidget {
public:
    UpdateProgressBar(double fraction, const Palette& palette, const QString& name, QWidget* parent)
        : QWidget(parent), m_palette(palette)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(name);
        setFraction(fraction);
    }

    // Keeps the fraction as given and limits it only when painting. The accessible percentage is
    // cut, not rounded: 0.427 reads as 42%. A value that isn't finite reads as 0%, as casting it
    // to an integer would be undefined.
    void setFraction(double fraction)
    {
        m_fraction = fraction;
        const double percent = std::isfinite(fraction) ? fraction * 100 : 0;
        setAccessibleDescription(QString::number(static_cast<long long>(percent)) + QLatin1Char('%'));
        update();
    }

    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal h = height();
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), h / 2, h / 2);
        painter.fillPath(track, m_palette.hover);
        // NaN would pass through std::clamp unchanged, so values that aren't finite count as an
        // empty bar.
        const double clamped = std::isfinite(m_fraction) ? std::clamp(m_fraction, 0.0, 1.0) : 0.0;
        // Never narrower than the bar is high, so the capsule's ends stay round. On a track 520
        // wide, 0.5 fills 260, while 0.005 would give 2.6 and is raised to 6.
        const qreal filled = std::max<qreal>(h, width() * clamped);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 0, filled, h), h / 2, h / 2);
        painter.fillPath(bar, m_palette.accent);
    }

private:
    Palette m_palette;
    double m_fraction = 0;
};

namespace {

constexpr int sideMargin = 20;
// The window manager draws the title bar outside the window, so the top gets what the title bar
// would have left plus the 4 points below it.
constexpr int topMargin = 20;
constexpr int bottomMargin = 20;

// Sets both text roles, so the colour holds whichever of the two the widget draws its text with.
// Starting from the widget's own palette keeps its other roles.
void setColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// The label has no parent yet; the layout it is added to gives it one. Plain text format makes
// markup in release notes or error details appear as typed instead of being interpreted.
QLabel* label(const QString& text, const QFont& font, const QColor& color, bool wrap = true)
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setWordWrap(wrap);
    setColor(l, color);
    return l;
}

// Hands back the label it was given, so that it can wrap a label() call in place.
QLabel* selectable(QLabel* l)
{
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setCursor(Qt::IBeamCursor);
    return l;
}

// A rounded box filled with one colour.
class FilledBox : public QWidget {
public:
    FilledBox(const QColor& fill, QWidget* parent = nullptr) : QWidget(parent), m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, m_fill);
    }

private:
    QColor m_fill;
};

// Looks for the icon in three steps: the application's window icon, the theme's icon, and last a
// drawn tile. The ratio makes the pixmap sharp on dense screens: at 2 it holds 104 × 104 pixels
// but still measures 52 × 52 points.
QPixmap appIcon(const Palette& palette, qreal ratio)
{
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("jp.hedmarsk.tavrel"));
    const int side = 52;
    if (!icon.isNull())
        return icon.pixmap(QSize(side, side), ratio);
    // No icon installed: a plain tile in the window's accent.
    QPixmap tile(QSize(side, side) * ratio);
    // Set before the painter opens, so the drawing below is in points at any ratio.
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(2, 2, side - 4, side - 4), 12, 12);
    painter.fillPath(shape, palette.accent);
    painter.setPen(palette.accentInk);
    painter.setFont(Palette::font(26, QFont::DemiBold));
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QStringLiteral("T"));
    return tile;
}

QHBoxLayout* buttonRow(int spacing = 8)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

// The model must not be null, as its texts and tint are copied from it here. The column layout has
// to exist before rebuild(), which puts the body into it and measures it.
UpdateView::UpdateView(UpdateModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(model->services().texts), m_tint(model->services().tint)
{
    setFixedWidth(width);
    // Given the focus for Return and Escape when the window opens, but no Tab stop: it draws no ring,
    // and the keys reach it from the notes too.
    setFocusPolicy(Qt::ClickFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sideMargin, topMargin, sideMargin, bottomMargin);
    column->setSpacing(0);
    connect(model, &UpdateModel::changed, this, &UpdateView::modelChanged);
    connect(&AppearanceState::shared(), &AppearanceState::changed, this, &UpdateView::modelChanged);
    rebuild();
}

// The scheme is part of the compared summary, so a different appearance leads to a rebuild with
// new colours, and the same one leaves the layout alone.
void UpdateView::setAppearance(std::optional<Appearance> appearance)
{
    m_appearance = appearance;
    modelChanged();
}

QString UpdateView::L(const char* key) const
{
    return m_texts.L(QString::fromUtf8(key));
}

QString UpdateView::F(const char* key, const QStringList& args) const
{
    return UpdateTexts::format(L(key), args);
}

Palette UpdateView::colors() const
{
    return Palette::of(scheme(), m_tint);
}

Appearance UpdateView::scheme() const
{
    return m_appearance.value_or(AppearanceState::shared().appearance());
}

// Sums up what decides the layout. The progress of a download is set to zeros, so 10% and 60%
// compare equal and the Cancel button isn't replaced under the pointer at each step. Notes count
// by their number and loaded flag, not by their text. Anything new that changes which widgets
// appear must be added here, or modelChanged() won't rebuild for it.
UpdateView::Shown UpdateView::shown() const
{
    UpdateModel::Phase phase = m_model->phase();
    if (phase.kind == Kind::downloading)
        phase = UpdateModel::Phase::downloading(0, 0, 0);
    return {phase, static_cast<int>(m_model->notes().size()), m_model->notesLoaded(), m_model->canInstall(), scheme()};
}

void UpdateView::modelChanged()
{
    // The model may be destroyed before the view, and the shared appearance state can still send
    // its signal then.
    if (!m_model)
        return;
    // Progress moves the bar and the size line, the switch follows the model; anything else lays
    // the view out anew.
    if (m_shown && *m_shown == shown()) {
        // Setting a checkbox to the state it already has emits no toggled signal, so a change that
        // began with a click on the box doesn't go round in circles.
        if (m_autoInstall)
            m_autoInstall->setChecked(m_model->autoInstall());
        return updateProgress();
    }
    rebuild();
}

// Replaces the body with one for the current phase. The actions and the bar and size pointers are
// cleared first because not every phase sets them: a leftover action would let a key run an
// operation of the previous phase, and a leftover pointer would lead into the deleted body.
void UpdateView::rebuild()
{
    m_shown = shown();
    m_default = {};
    m_cancel = {};
    m_bar = nullptr;
    m_size = nullptr;
    // The old layout may hold the button whose click led here.
    if (m_body) {
        // Deletion waits for the event loop, so the old body is hidden and taken out of the layout
        // now. Otherwise it would stay visible with the new one and add to the measured height.
        m_body->hide();
        layout()->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(header());
    addContent(column);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body);
    // A child made under a shown view stays hidden until shown, and a hidden one has no height.
    m_body->show();
    setColor(this, colors().ink);
    fit();
    update();
}

// Gives the view, and its parent if that is a window, the exact height of the content. Wrapped
// labels grow taller as they get narrower, so the height is asked for at the fixed width of 560
// where the layout supports that. The window's own margins are added on top.
void UpdateView::fit()
{
    // Makes the layout take in the body just added before it is measured.
    layout()->activate();
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
    setFixedHeight(height);
    if (QWidget* window = parentWidget(); window && window->isWindow())
        window->setFixedSize(QSize(width, height).grownBy(window->contentsMargins()));
}

// Reads the model afresh at each call. The final return is reached only by a value outside the
// listed kinds.
QString UpdateView::title() const
{
    const QString& name = m_model->appName();
    switch (m_model->phase().kind) {
    case Kind::downloading:
        return L("ダウンロード中…");
    case Kind::failed:
        return L("アップデートをインストールできませんでした");
    case Kind::offer:
        return F("新しいバージョンの%@があります", {name});
    case Kind::installing:
        return L("インストール中…");
    case Kind::upToDate:
        return F("%@は最新です", {name});
    case Kind::checkFailed:
        return L("アップデートを確認できませんでした");
    case Kind::notPublished:
        return F("%@のアップデートは配信されていません", {name});
    }
    return {};
}

// Every phase but the offer returns from the switch; the offer's text is put together below it,
// from a base sentence and at most one addition.
QString UpdateView::subtitle() const
{
    const QString& name = m_model->appName();
    const QString& current = m_model->currentVersion();
    switch (m_model->phase().kind) {
    case Kind::downloading:
        return F("%@ %@ をダウンロードしています。", {name, m_model->feed().version});
    case Kind::failed:
        return F("お使いの%@ %@ は、そのまま使えます。", {name, current});
    case Kind::installing:
        return L("署名を確認して、インストールしています。");
    case Kind::upToDate:
        return F("お使いのバージョンは %@ です。", {current});
    case Kind::checkFailed:
        return L("インターネットに接続できるかを確認して、しばらくしてから、もう一度お試しください。");
    case Kind::notPublished:
        return F("配信先に、このアプリの新しいバージョンの情報がありません。お使いのバージョンは %@ です。", {current});
    case Kind::offer:
        break;
    }
    const QString base =
        F("%@ %@ があります（お使いのバージョンは %@ です）。", {name, m_model->feed().version, current});
    // Comes before the look at the notes, so an offer that can't be installed here points to the
    // download page however many notes there are.
    if (!m_model->canInstall())
        return UpdateTexts::join(base, L("ダウンロードページからインストールしてください。"));
    const QList<UpdateReleaseNote>& notes = m_model->notes();
    // One note covers only the offered version, so there is nothing to add. With notes for 1.4,
    // 1.3 and 1.2 in that order, the added sentence names 1.2, the last in the list. The check
    // also keeps last() from being called on an empty list.
    if (notes.size() < 2)
        return base;
    return UpdateTexts::join(base, F("%@ からの変更もまとめて入ります。", {notes.last().version}));
}

// Lays out the icon beside the title and subtitle. It makes new labels at each rebuild and points
// m_title and m_subtitle at them.
QWidget* UpdateView::header()
{
    const Palette p = colors();
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(p, devicePixelRatioF()));
    icon->setFixedSize(52, 52);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    if (m_model->phase().kind == Kind::upToDate) {
        auto* check = new QLabel;
        // The scaled size is in pixels, so the device ratio has to be set on the result to bring
        // it back to 16 points: at a ratio of 1.5 the mark has 24 pixels a side. The source image
        // carries a ratio of its own, which would give the wrong size.
        QImage mark = tinted(checkImage(), p.ok)
                          .scaled(QSize(16, 16) * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        mark.setDevicePixelRatio(devicePixelRatioF());
        check->setPixmap(QPixmap::fromImage(mark));
        check->setFixedSize(16, 16);
        titleRow->addWidget(check, 0, Qt::AlignVCenter);
    }
    m_title = label(title(), Palette::font(14, QFont::Bold), p.ink);
    titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    texts->addLayout(titleRow);
    m_subtitle = label(subtitle(), Palette::font(13), p.sub);
    texts->addWidget(m_subtitle);
    // Takes up the spare height, so short texts stay at the top beside the icon.
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return box;
}

void UpdateView::addContent(QVBoxLayout* column)
{
    switch (m_model->phase().kind) {
    case Kind::downloading:
        return addDownloading(column);
    case Kind::failed:
        return addFailed(column);
    case Kind::offer:
        return addOffer(column);
    case Kind::installing:
        return addInstalling(column);
    case Kind::upToDate:
        return addUpToDate(column);
    case Kind::checkFailed:
    case Kind::notPublished:
        return addFinalButtons(column);
    }
}

// Makes a button that runs a copy of the action. The actions capture a bare model pointer, so the
// click checks a guarded one first and does nothing once the model is gone. The button has no
// parent until its row is added to the body's layout.
UpdateButton* UpdateView::button(const QString& title, UpdateButtonStyle::Kind kind, std::function<void()> action)
{
    auto* b = new UpdateButton(title, {kind, colors()});
    const QPointer<UpdateModel> model(m_model);
    connect(b, &QAbstractButton::clicked, b, [model, action] {
        if (model)
            action();
    });
    return b;
}

void UpdateView::addDownloading(QVBoxLayout* column)
{
    const UpdateModel::Phase& phase = m_model->phase();
    // A total of 0 means the size isn't known, and the bar is then drawn full instead of empty.
    // updateProgress() follows the same rule.
    m_bar = new UpdateProgressBar(phase.total > 0 ? phase.fraction : 1.0, colors(), L("進み具合"), m_body);
    column->addWidget(m_bar);
    m_size = label(sizeLine(), Palette::font(13), colors().sub, false);
    column->addWidget(m_size);
    UpdateModel* model = m_model;
    auto* row = buttonRow(6);
    row->addStretch(1);
    // Set before the button is made, since button() copies the action as it is at that moment.
    // This phase sets no default action, so Return does nothing during a download.
    m_cancel = [model] { model->cancelDownload(); };
    row->addWidget(button(L("キャンセル"), UpdateButtonStyle::Kind::sub, m_cancel), 0, Qt::AlignVCenter);
    column->addLayout(row);
}

// Runs after any change that keeps the layout, in every phase, so both widgets may be missing. The
// size line exists only while downloading.
void UpdateView::updateProgress()
{
    const UpdateModel::Phase& phase = m_model->phase();
    if (m_bar)
        m_bar->setFraction(phase.total > 0 ? phase.fraction : 1.0);
    if (m_size)
        m_size->setText(sizeLine());
}

// Shows both amounts when the total is known, and otherwise only what has arrived so far.
QString UpdateView::sizeLine() const
{
    const UpdateModel::Phase& phase = m_model->phase();
    if (phase.total > 0)
        return sizeText(phase.received) + QStringLiteral(" / ") + sizeText(phase.total);
    return sizeText(phase.received);
}

// SI units count in powers of 1000, so 1500000 bytes read as 1.5 MB. The locale is made once and
// doesn't follow the system's language.
QString UpdateView::sizeText(qint64 bytes)
{
    // In the language of the window's texts.
    static const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    return japanese.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// Shows the headline and detail that the failed phase carries. Only the detail can be selected and
// copied.
QWidget* UpdateView::failureBox()
{
    const Palette p = colors();
    auto* box = new FilledBox(p.dangerSoft);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(12, 10, 12, 10);
    inner->setSpacing(2);
    inner->addWidget(label(m_model->phase().headline, Palette::font(13, QFont::DemiBold), p.danger));
    inner->addWidget(selectable(label(m_model->phase().detail, Palette::font(13), p.ink)));
    return box;
}

// Return opens the download page and Escape closes the window, like the two buttons.
void UpdateView::addFailed(QVBoxLayout* column)
{
    column->addWidget(failureBox());
    UpdateModel* model = m_model;
    auto* row = buttonRow();
    row->addStretch(1);
    m_cancel = [model] { model->close(); };
    m_default = [model] { model->openPage(); };
    row->addWidget(button(L("キャンセル"), UpdateButtonStyle::Kind::sub, m_cancel), 0, Qt::AlignVCenter);
    row->addWidget(button(L("ダウンロードページを開く"), UpdateButtonStyle::Kind::main, m_default), 0,
                   Qt::AlignVCenter);
    column->addLayout(row);
}

// The checkbox reports the user's choice to the model, and modelChanged() brings the model's state
// back to it through m_autoInstall.
QWidget* UpdateView::autoInstallBox()
{
    const Palette p = colors();
    auto* box = new QCheckBox(L("今後はアップデートを自動でインストールする"));
    box->setFont(Palette::font(13));
    // A click leaves the focus where it was, and Tab passes the box by.
    box->setFocusPolicy(Qt::NoFocus);
    QPalette qp = box->palette();
    qp.setColor(QPalette::WindowText, p.ink);
    qp.setColor(QPalette::Text, p.ink);
    qp.setColor(QPalette::Base, p.ground);
    qp.setColor(QPalette::Window, p.ground);
    qp.setColor(QPalette::Button, p.surface);
    qp.setColor(QPalette::Highlight, p.accent);
    box->setPalette(qp);
    // Set before the signal is connected, so showing the stored choice doesn't write it back to
    // the model.
    box->setChecked(m_model->autoInstall());
    // A guarded pointer, which becomes null when the old body is deleted, so phases without the
    // box need no clean-up.
    m_autoInstall = box;
    const QPointer<UpdateModel> model(m_model);
    connect(box, &QCheckBox::toggled, box, [model](bool on) {
        if (model)
            model->setAutoInstall(on);
    });
    return box;
}

// The height is fixed at 190, so the window keeps its size however long the notes are; longer ones
// scroll inside.
QWidget* UpdateView::notesBox()
{
    const Palette p = colors();
    auto* box = new FilledBox(p.surface);
    box->setFixedHeight(190);
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the content as wide as the visible area, so the labels wrap to it. With no horizontal
    // scroll bar, text that is wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The notes scroll by keys only while the area has the focus, so it keeps it and shows it.
    FocusRingOverlay::attach(*scroll);
    // The box's own fill shows through the scrolling area.
    QPalette clear = scroll->palette();
    // QScrollArea turns on background filling for the widget it is given, and that widget inherits
    // this palette. The transparent Window colour is therefore what lets the box show behind the
    // notes.
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    scroll->setPalette(clear);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // A thin indicator in the window's own colours.
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 6px 3px 6px 1px; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(p.line.name()));
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(0);
    const QList<UpdateReleaseNote>& notes = m_model->notes();
    if (notes.isEmpty()) {
        // An empty list has two meanings: the notes are still loading, or loading has ended
        // without any. The loaded flag is part of the compared summary, so the line changes when
        // loading ends.
        const char* line =
            m_model->notesLoaded() ? "改定履歴は、ダウンロードページで見られます。" : "改定履歴を読み込み中…";
        column->addWidget(selectable(label(L(line), Palette::font(13), p.sub)));
    }
    for (qsizetype i = 0; i < notes.size(); ++i) {
        // Dividers stand only between versions: three notes get two, each taking 21 points with
        // its spacing.
        if (i > 0) {
            column->addSpacing(10);
            auto* divider = new FilledBox(p.line);
            divider->setFixedHeight(1);
            column->addWidget(divider);
            column->addSpacing(10);
        }
        auto* section = new QVBoxLayout;
        section->setSpacing(4);
        section->addWidget(selectable(label(m_model->appName() + QLatin1Char(' ') + notes[i].version,
                                            Palette::font(16, QFont::DemiBold), p.ink)));
        if (!notes[i].date.isEmpty())
            section->addWidget(selectable(label(notes[i].date, Palette::font(13), p.sub)));
        auto* items = new QVBoxLayout;
        items->setSpacing(2);
        for (const QString& item : notes[i].items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            // Aligned to the top, so the bullet stays beside the first line of an item that wraps.
            row->addWidget(label(QStringLiteral("•"), Palette::font(13), p.sub, false), 0, Qt::AlignTop);
            row->addWidget(selectable(label(item, Palette::font(13), p.ink)), 1);
            items->addLayout(row);
        }
        section->addLayout(items);
        column->addLayout(section);
    }
    // Keeps notes shorter than the box at its top.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return box;
}

// Whether the app can install the update itself decides both the checkbox and the default action:
// Return installs, or else opens the download page. Escape postpones the offer. Skipping a version
// has no key and takes a click.
void UpdateView::addOffer(QVBoxLayout* column)
{
    column->addWidget(notesBox());
    const bool canInstall = m_model->canInstall();
    if (canInstall)
        column->addWidget(autoInstallBox());
    UpdateModel* model = m_model;
    auto* row = buttonRow();
    row->addWidget(button(L("このバージョンをスキップ"), UpdateButtonStyle::Kind::text, [model] { model->skip(); }), 0,
                   Qt::AlignVCenter);
    row->addSpacing(8);
    row->addStretch(1);
    m_cancel = [model] { model->later(); };
    row->addWidget(button(L("あとで通知"), UpdateButtonStyle::Kind::sub, m_cancel), 0, Qt::AlignVCenter);
    if (canInstall) {
        m_default = [model] { model->install(); };
        row->addWidget(button(L("アップデートをインストール"), UpdateButtonStyle::Kind::main, m_default), 0,
                       Qt::AlignVCenter);
    } else {
        m_default = [model] { model->openPage(); };
        row->addWidget(button(L("ダウンロードページを開く"), UpdateButtonStyle::Kind::main, m_default), 0,
                       Qt::AlignVCenter);
    }
    column->addLayout(row);
}

// Sets neither action and adds no button, so Return and Escape do nothing while the installation
// runs. The bar is full, as this phase has no progress to show.
void UpdateView::addInstalling(QVBoxLayout* column)
{
    m_bar = new UpdateProgressBar(1.0, colors(), L("進み具合"), m_body);
    column->addWidget(m_bar);
    column->addWidget(
        label(F("終わると、%@を終了して、もう一度開きます。", {m_model->appName()}), Palette::font(13), colors().sub));
}

void UpdateView::addUpToDate(QVBoxLayout* column)
{
    // Asks the installer directly whether the running app can be replaced, where the offer asks
    // the model.
    if (UpdateInstaller::canReplaceRunningApp())
        column->addWidget(autoInstallBox());
    addFinalButtons(column);
}

// The single OK button is the default action. No cancel action is set, so handleKey() reports
// Escape as not handled in these phases.
void UpdateView::addFinalButtons(QVBoxLayout* column)
{
    UpdateModel* model = m_model;
    auto* row = buttonRow(6);
    row->addStretch(1);
    m_default = [model] { model->close(); };
    row->addWidget(button(QStringLiteral("OK"), UpdateButtonStyle::Kind::main, m_default), 0, Qt::AlignVCenter);
    column->addLayout(row);
}

// Copies the action before running it, because the model can change phase during the call, and
// rebuild() then clears m_default and m_cancel. Nothing of the view is touched after the action.
// False means the key has no action in this phase, and the caller passes the event on.
bool UpdateView::handleKey(int key)
{
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The action may close the window and with it this view.
    const std::function<void()> action = isReturn ? m_default : key == Qt::Key_Escape ? m_cancel : nullptr;
    if (!action || !m_model)
        return false;
    action();
    return true;
}

void UpdateView::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event->key()))
        QWidget::keyPressEvent(event);
}

// The window moves by its background, as it has no visible title of its own.
void UpdateView::mousePressEvent(QMouseEvent* event)
{
    // The base class gets a mouse event only if the drag doesn't take it; moves and releases
    // follow the same rule.
    if (!m_drag.press(event))
        QWidget::mousePressEvent(event);
}

void UpdateView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.move(*this, event))
        QWidget::mouseMoveEvent(event);
}

void UpdateView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_drag.release(event))
        QWidget::mouseReleaseEvent(event);
}

// Fills the whole view, margins included, as the body paints no background of its own.
void UpdateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors().ground);
}

// Draws the disc first and then erases the check from it, leaving a transparent hole. The bitmap
// has 64 × 64 pixels for 32 × 32 points.
const QImage& UpdateView::checkImage()
{
    static const QImage image = [] {
        const qreal ratio = 2;
        QImage mark(QSize(32, 32) * ratio, QImage::Format_ARGB32_Premultiplied);
        mark.setDevicePixelRatio(ratio);
        mark.fill(Qt::transparent);
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn with the origin at the bottom left, as the check's points are given.
        painter.translate(0, 32);
        // Turns the y axis upwards, so the point (14, 11.5), the check's lowest, lands 20.5 points
        // below the top edge.
        painter.scale(1, -1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(2, 2, 28, 28));
        QPainterPath check;
        check.moveTo(9, 16.5);
        check.lineTo(14, 11.5);
        check.lineTo(23, 21);
        // Clear mode removes whatever the stroke covers, so the pen's colour has no effect.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.strokePath(check, QPen(Qt::black, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        return mark;
    }();
    return image;
}

// Paints one colour over the image while keeping its alpha, so the hole in the check mark stays
// open. The source isn't changed, as the painter works on a copy.
QImage UpdateView::tinted(const QImage& image, const QColor& color)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter counts in points, so the area is the size divided by the image's ratio: 64
    // pixels at a ratio of 2 make 32.
    painter.fillRect(QRectF(QPointF(0, 0), result.deviceIndependentSize()), color);
    return result;
}
