#include "engine/AppModel.h"

#include "model/ConfigFiles.h"
#include "model/L.h"
#include "model/PresetStore.h"

#include <QFileInfo>

// The presets file is written and then read back: the store only logs a failed write, and the
// place where the change was made must be able to say that it was not saved.
void AppModel::savePresets()
{
    const QString path = PresetStore::presetsFile();
    PresetStore::save(m_presets, path);
    const bool saved = ConfigFiles::read(path) == PresetStore::encode(m_presets);
    const std::optional<QString> error =
        saved ? std::nullopt
              : std::optional<QString>(L(QStringLiteral("%@ を保存できませんでした"), QFileInfo(path).fileName()));
    publish(m_presetsSaveError, error, &AppModel::presetsSaveErrorChanged);
}
