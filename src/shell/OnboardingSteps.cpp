/*
 * Lays out a permission as a numbered heading with its state and an optional action below, and a
 * list of numbered instructions with buttons under it. PermissionStep builds its layout once;
 * after that setState alone changes the state's text, icon and colour and swaps the action.
 * Widgets made without a parent, and those handed in by the caller, get one when they are added to
 * a layout that is installed on a widget.
 */
#include "shell/OnboardingSteps.h"

#include "model/L.h"
#include "ui/BaselineAlign.h"
#include "ui/MIcon.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int actionIndent = 22;

TextLabel* wrapping(const QString& text, const QFont& font, const ColorPair& color)
{
    auto* label = new TextLabel(text, font, color);
    label->setWrapping(true);
    return label;
}

} // namespace

PermissionStep::PermissionStep(int number, const QString& icon, const QString& title, bool optional,
                               const QString& detail, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_stateText(new TextLabel(QString(), UIType::note())),
      m_stateIcon(new MIcon(QStringLiteral("warning"), 16, true)), m_actionBox(new QWidget)
{
    setAccessibleName(title);
    auto* numberText = new TextLabel(QString::number(number) + QLatin1Char('.'), UIType::bodyBold(), Theme::sub());

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(new TextLabel(title, UIType::bodyBold(), Theme::ink()), 0, Qt::AlignTop);
    if (optional) {
        auto* tag = new TextLabel(L(QStringLiteral("任意")), UIType::note(), Theme::sub());
        // The smaller note font is pushed down by the offset between the two fonts, so that the
        // tag lines up with the bold title although both are aligned to the top.
        tag->setContentsMargins(0, BaselineAlign::textOffset(UIType::bodyBold(), UIType::note()), 0, 0);
        titleRow->addWidget(tag, 0, Qt::AlignTop);
    }
    // Takes the spare width, keeping title and tag together at the leading edge.
    titleRow->addStretch();
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addLayout(titleRow);
    texts->addWidget(wrapping(detail, UIType::note(), Theme::sub()));

    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(4);
    stateRow->addWidget(m_stateText, 0, Qt::AlignVCenter);
    stateRow->addWidget(m_stateIcon, 0, Qt::AlignVCenter);
    auto* stateBox = new QWidget;
    stateBox->setLayout(stateRow);
    // As the layout of a widget of its own, this row would otherwise get the style's default
    // margins.
    stateRow->setContentsMargins(0, 0, 0, 0);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(numberText, 0, Qt::AlignTop);
    // The texts take all the spare width, which keeps the state at the trailing edge.
    head->addLayout(texts, 1);
    head->addWidget(stateBox, 0, Qt::AlignTop);

    auto* actionLayout = new QVBoxLayout(m_actionBox);
    actionLayout->setContentsMargins(actionIndent, 0, 0, 0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(head);
    column->addWidget(m_actionBox);
    // Starts as done, so text, icon and colour are set and the empty action box is hidden until
    // the caller gives a real state.
    setState(PermissionState::done(), nullptr);
}

void PermissionStep::setState(const PermissionState& state, QWidget* action)
{
    m_state = state;
    const bool done = state.isDone();
    // neededText is dereferenced unchecked, so a state that is not done must carry one.
    m_stateText->setText(done ? L(QStringLiteral("許可されています")) : *state.neededText);
    const ColorPair& color = done ? Theme::run() : Theme::pause();
    m_stateText->setColor(color);
    m_stateIcon->setName(done ? QStringLiteral("check_circle") : QStringLiteral("warning"));
    m_stateIcon->setColor(color);

    // The old action may be the button whose click led here: it goes once that click is done.
    if (m_action) {
        // Hidden at once, since deletion waits for the event loop and the old action would show
        // beside the new one until then.
        m_action->hide();
        m_action->deleteLater();
    }
    m_action = action;
    if (action)
        m_actionBox->layout()->addWidget(action);
    // An action given with a done state is still kept in the box, but stays out of sight.
    m_actionBox->setVisible(!done && action);
}

PermissionSteps::PermissionSteps(const QString& lead, const QStringList& steps, QWidget* buttons, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!lead.isEmpty())
        column->addWidget(wrapping(lead, UIType::note(), Theme::ink()));
    // Numbers start at 1: steps.at(0) is shown after "1.".
    for (int i = 0; i < steps.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new TextLabel(QString::number(i + 1) + QLatin1Char('.'), UIType::note(), Theme::sub()), 0,
                        Qt::AlignTop);
        line->addWidget(wrapping(steps.at(i), UIType::note(), Theme::ink()), 1, Qt::AlignTop);
        column->addLayout(line);
    }
    auto* buttonBox = new QVBoxLayout;
    buttonBox->setContentsMargins(0, 2, 0, 0);
    // The alignment keeps the buttons at their own width instead of stretching them across the
    // column.
    buttonBox->addWidget(buttons, 0, Qt::AlignLeading);
    column->addLayout(buttonBox);
}
