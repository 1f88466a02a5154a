#pragma once

#include "ui/BackgroundDrag.h"
#include "ui/ColorPair.h"
#include "updatewindow/UpdateButtonStyle.h"
#include "updatewindow/UpdateModel.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class UpdateProgressBar;

// The update window's content, 560 points wide: the header (icon, title, subtitle) and what the
// model's phase shows below it, in the window's own palette. Every button calls one operation of
// the model; Return presses the default button and Escape the cancel button.
class UpdateView : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 560;

    explicit UpdateView(UpdateModel* model, QWidget* parent = nullptr);

    UpdateModel* model() const { return m_model; }
    // The appearance that draws it; none follows the application's.
    void setAppearance(std::optional<Appearance> appearance);
    Appearance scheme() const;
    Palette colors() const;

    // Return and Escape; true when the key pressed a button.
    bool handleKey(int key);

    // A disc with a check mark cut out of it, 32 × 32 points; only its alpha counts (the user tints
    // it). Made once.
    static const QImage& checkImage();
    // The image's opaque part in one colour.
    static QImage tinted(const QImage& image, const QColor& color);

    // The texts the view shows, for tests.
    QString title() const;
    QString subtitle() const;
    // A byte count as the file-size text.
    static QString sizeText(qint64 bytes);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What a layout shows; progress alone and the checkbox change in place.
    struct Shown {
        UpdateModel::Phase phase; // without its progress
        int notes;
        bool notesLoaded;
        bool canInstall;
        Appearance scheme;
        bool operator==(const Shown&) const = default;
    };

    void modelChanged();
    void rebuild();
    void fit();
    QWidget* header();
    void addContent(QVBoxLayout* column);
    void addDownloading(QVBoxLayout* column);
    void addFailed(QVBoxLayout* column);
    void addOffer(QVBoxLayout* column);
    void addInstalling(QVBoxLayout* column);
    void addUpToDate(QVBoxLayout* column);
    void addFinalButtons(QVBoxLayout* column);
    QWidget* notesBox();
    QWidget* failureBox();
    QWidget* autoInstallBox();
    UpdateButton* button(const QString& title, UpdateButtonStyle::Kind kind, std::function<void()> action);
    void updateProgress();
    QString sizeLine() const;
    Shown shown() const;
    // Localizes a key; F also fills its "%@" with the texts in order.
    QString L(const char* key) const;
    QString F(const char* key, const QStringList& args) const;

    QPointer<UpdateModel> m_model;
    std::optional<Appearance> m_appearance;
    std::optional<Shown> m_shown;
    QWidget* m_body = nullptr;
    UpdateProgressBar* m_bar = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_title = nullptr;
    QPointer<QAbstractButton> m_autoInstall;
    std::function<void()> m_default;
    std::function<void()> m_cancel;
    // The model's texts and tint, kept for as long as the view lives.
    const UpdateTexts m_texts;
    const std::optional<UpdateTint> m_tint;
    BackgroundDrag m_drag;
};
