/*
 * Stands in for the tray by writing each call into a shared record and answering queries from it.
 * A test keeps a pointer to the record, sets availability and geometry there and reads the rest
 * back.
 */
#pragma once

#include "shell/TrayBackend.h"

#include <QMenu>
#include <QPointer>

#include <memory>

// A tray that only records what it is told. The record outlives the backend, which its owner
// deletes.
class RecordingTrayBackend : public TrayBackend {
public:
    struct Record {
        bool available = true;
        bool visible = false;
        int iconSets = 0;
        bool hasIcon = false;
        QIcon icon;
        int toolTipSets = 0;
        QString toolTip;
        // Becomes null when the menu is deleted, as the record does not own it.
        QPointer<QMenu> menu;
        QRect geometry;
    };

    explicit RecordingTrayBackend(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    bool isAvailable() const override { return m_record->available; }
    void setVisible(bool visible) override { m_record->visible = visible; }
    void setIcon(const QIcon& icon) override
    {
        ++m_record->iconSets;
        // A null icon still counts in iconSets but clears hasIcon.
        m_record->hasIcon = !icon.isNull();
        m_record->icon = icon;
    }
    void setToolTip(const QString& text) override
    {
        ++m_record->toolTipSets;
        m_record->toolTip = text;
    }
    void setMenu(QMenu* menu) override { m_record->menu = menu; }
    QRect geometry() const override { return m_record->geometry; }

private:
    std::shared_ptr<Record> m_record;
};
