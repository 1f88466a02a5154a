#pragma once

#include "model/UserPreset.h"

#include <QList>
#include <QPointer>
#include <QUndoCommand>

class PresetLibrary;

// One change of the preset list on an undo stack. Undo and redo carry the change preset by preset
// onto the list as it is then, so presets changed in between (through another window's stack, or
// without one) keep those changes.
class PresetCommand : public QUndoCommand {
public:
    PresetCommand(PresetLibrary* library, QList<UserPreset> before, QList<UserPreset> after, const QString& text);

    void undo() override;
    void redo() override;

    // `current` with the change from `before` to `after` carried over: what it removed is removed,
    // what it edited takes the new value, what it added or moved is placed after its nearest
    // neighbour in `after`. Carried onto `before` itself it gives `after`.
    static QList<UserPreset> carry(QList<UserPreset> current, const QList<UserPreset>& before,
                                   const QList<UserPreset>& after);

private:
    QPointer<PresetLibrary> m_library;
    QList<UserPreset> m_before;
    QList<UserPreset> m_after;
    bool m_done = false; // the first redo, when the stack takes the command, has nothing to carry
};
