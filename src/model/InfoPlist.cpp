/*
 * Streams through the top dict of a property list and keeps its strings; other values are kept
 * only as a mark that the key is there. A file that cannot be opened, has another shape or is
 * broken XML gives no values at all.
 */
#include "model/InfoPlist.h"

#include "platform/AppBundle.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// Reads the <dict> the reader stands in: <key> elements each followed by one value element.
InfoPlist::Values readDict(QXmlStreamReader& xml)
{
    InfoPlist::Values values;
    QString key;
    // Ends at the dict's closing tag, provided each pass has consumed its whole element.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("key")) {
            key = xml.readElementText();
            continue;
        }
        if (xml.name() == QLatin1String("string"))
            values.insert(key, xml.readElementText());
        else {
            values.insert(key, QVariant(true)); // not a string; its content does not matter here
            xml.skipCurrentElement();
        }
        key.clear();
    }
    return values;
}

} // namespace

namespace InfoPlist {

Values read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("plist"))
        return {};
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("dict"))
        return {};
    Values values = readDict(xml);
    // An XML error ends the loop in readDict just as the closing tag does; this check discards the
    // partial result.
    if (xml.hasError())
        return {};
    return values;
}

QString string(const Values& values, const QString& key)
{
    const auto it = values.constFind(key);
    // Without the type test, the true stored for other values would come out as the text "true".
    if (it == values.constEnd() || it->typeId() != QMetaType::QString)
        return {};
    return it->toString();
}

Values main()
{
    return read(AppBundle::path() + QStringLiteral("/Contents/Info.plist"));
}

} // namespace InfoPlist
