#pragma once

#include <QWidget>

class ActionButton;
class AppModel;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTimeEdit;
class SectionTitle;
class SegmentedChoiceBase;
class TextLabel;

// The other ways to choose a run (until a time, a typed length, while an application runs, no
// end) and, below them, the control that the current choice needs.
class OtherChoiceSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int detailHeight = 34;
    static constexpr int customWidth = 140;

    explicit OtherChoiceSection(AppModel& model, QWidget* parent = nullptr);

    SegmentedChoiceBase* segments() const { return m_segments; }
    QStackedWidget* detail() const { return m_detail; }
    QTimeEdit* untilPicker() const { return m_until; }
    QLineEdit* customField() const { return m_custom; }
    QComboBox* appPicker() const { return m_apps; }
    ActionButton* refreshButton() const { return m_refresh; }
    TextLabel* hint() const { return m_hint; }
    // The detail shown now, by the choice; the duration hint for any other value.
    QWidget* shownDetail() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeUntilPage();
    QWidget* makeCustomPage();
    QWidget* makeWatchPage();
    QWidget* makeNotePage(const QString& text, qreal opacity, TextLabel** label = nullptr);
    void choiceChanged();
    void showDetail();
    void refreshUntil();
    void refreshCustom();
    void refreshApps();
    void untilEdited();
    void appPicked(int index);

    AppModel& m_model;
    SectionTitle* m_title = nullptr;
    SegmentedChoiceBase* m_segments = nullptr;
    QStackedWidget* m_detail = nullptr;
    QWidget* m_untilPage = nullptr;
    QWidget* m_customPage = nullptr;
    QWidget* m_watchPage = nullptr;
    QWidget* m_infinitePage = nullptr;
    QWidget* m_hintPage = nullptr;
    QTimeEdit* m_until = nullptr;
    QLineEdit* m_custom = nullptr;
    QComboBox* m_apps = nullptr;
    ActionButton* m_refresh = nullptr;
    TextLabel* m_hint = nullptr;
};
