#pragma once

#include <QWidget>

#include <optional>

class TextLabel;

// A section's heading with an optional note beside it, on one baseline.
class SectionTitle : public QWidget {
    Q_OBJECT

public:
    explicit SectionTitle(const QString& text, std::optional<QString> note = std::nullopt, QWidget* parent = nullptr);

    TextLabel* title() const { return m_title; }
    TextLabel* note() const { return m_note; } // null without a note

private:
    TextLabel* m_title;
    TextLabel* m_note = nullptr;
};
