/*
 * Applies one list change, forwards or backwards, to whatever the library holds at that moment.
 * The first redo stores the new list as it is; later redos merge the change into the current list
 * through carry, and undo is the same merge with the two lists swapped. carry matches presets by
 * id in three passes: removals, edits, then placing what was added or moved.
 */
#include "engine/PresetCommand.h"

#include "engine/PresetLibrary.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace {

QHash<QUuid, UserPreset> byId(const QList<UserPreset>& list)
{
    QHash<QUuid, UserPreset> presets;
    for (const UserPreset& preset : list)
        presets.insert(preset.id, preset);
    return presets;
}

// The ids of `list` that `other` holds too, in the order of `list`.
QList<QUuid> sharedIds(const QList<UserPreset>& list, const QHash<QUuid, UserPreset>& other)
{
    QList<QUuid> ids;
    for (const UserPreset& preset : list) {
        if (other.contains(preset.id))
            ids << preset.id;
    }
    return ids;
}

// The ids that keep their order from `a` to `b` (a longest common subsequence); the others moved.
QSet<QUuid> unmoved(const QList<QUuid>& a, const QList<QUuid>& b)
{
    const auto n = static_cast<std::size_t>(a.size());
    const auto m = static_cast<std::size_t>(b.size());
    // len[i][j] is the longest common length of `a` from i on and `b` from j on. The extra row and
    // column stay 0, and filling from the end has the cells it reads ready.
    std::vector<std::vector<int>> len(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;)
            len[i][j] =
                a[qsizetype(i)] == b[qsizetype(j)] ? len[i + 1][j + 1] + 1 : std::max(len[i + 1][j], len[i][j + 1]);
    }
    QSet<QUuid> kept;
    std::size_t i = 0;
    std::size_t j = 0;
    // For a = A B C and b = C A B, C is skipped in `b` because len[0][1] = 2 beats len[1][0] = 1;
    // A and B are kept, and C counts as moved.
    while (i < n && j < m) {
        if (a[qsizetype(i)] == b[qsizetype(j)]) {
            kept.insert(a[qsizetype(i)]);
            ++i;
            ++j;
        } else if (len[i + 1][j] >= len[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return kept;
}

qsizetype indexOf(const QList<UserPreset>& list, const QUuid& id)
{
    const auto it = std::find_if(list.cbegin(), list.cend(), [&](const UserPreset& p) { return p.id == id; });
    return it == list.cend() ? -1 : it - list.cbegin();
}

// Right after the nearest preset before position `k` of `after` that `current` still holds; first
// when there is none.
qsizetype placeAfterNeighbour(const QList<UserPreset>& current, const QList<UserPreset>& after, qsizetype k)
{
    for (qsizetype q = k - 1; q >= 0; --q) {
        const qsizetype at = indexOf(current, after[q].id);
        if (at >= 0)
            return at + 1;
    }
    return 0;
}

} // namespace

PresetCommand::PresetCommand(PresetLibrary* library, QList<UserPreset> before, QList<UserPreset> after,
                             const QString& text)
    : QUndoCommand(text), m_library(library), m_before(std::move(before)), m_after(std::move(after))
{
}

void PresetCommand::redo()
{
    if (!m_library)
        return;
    if (!m_done) {
        m_done = true;
        // Without a stack, set() stores the list directly; given one, it would push another
        // command.
        m_library->set(m_after, nullptr, text());
        return;
    }
    m_library->set(carry(m_library->presets(), m_before, m_after), nullptr, text());
}

void PresetCommand::undo()
{
    if (m_library)
        m_library->set(carry(m_library->presets(), m_after, m_before), nullptr, text());
}

QList<UserPreset> PresetCommand::carry(QList<UserPreset> current, const QList<UserPreset>& before,
                                       const QList<UserPreset>& after)
{
    const auto was = byId(before);
    const auto now = byId(after);
    // A preset in neither list was added in between and stays.
    current.removeIf([&](const UserPreset& p) { return was.contains(p.id) && !now.contains(p.id); });
    for (UserPreset& preset : current) {
        if (was.contains(preset.id) && now.contains(preset.id) && was[preset.id] != now[preset.id])
            preset = now[preset.id];
    }
    const QSet<QUuid> kept = unmoved(sharedIds(before, now), sharedIds(after, was));
    // Going forward, earlier presets are placed before later ones look for them. With before A B,
    // after A X B and current A N B, X lands right after A: A X N B.
    for (qsizetype k = 0; k < after.size(); ++k) {
        const UserPreset& preset = after[k];
        if (kept.contains(preset.id))
            continue;
        const qsizetype at = indexOf(current, preset.id);
        if (at < 0 && was.contains(preset.id))
            continue; // moved by the change but deleted since: not brought back
        // Taken out first, so the new position is counted in the list without it.
        const UserPreset placed = at >= 0 ? current.takeAt(at) : preset;
        current.insert(placeAfterNeighbour(current, after, k), placed);
    }
    return current;
}
