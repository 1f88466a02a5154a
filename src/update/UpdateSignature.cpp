/*
 * Checks an archive against a detached signature stored as base64 text. verify reads the signature
 * first, then feeds the archive piece by piece into libsodium's multi-part state; each failure
 * along the way gives false.
 */
#include "update/UpdateSignature.h"

#include <QFile>

#include <sodium.h>

#include <optional>

namespace {

std::optional<QByteArray> readSignature(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than the cap, so that longer text shows without reading the whole
    // file. Trimming matters: the strict decoding below would fail on a final line break.
    const QByteArray text = file.read(UpdateSignature::fileSizeCap + 1).trimmed();
    if (text.size() > UpdateSignature::fileSizeCap)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

namespace UpdateSignature {

QByteArray makerKey()
{
    // fromHex skips characters that are not hex digits; verify's length check refuses a key of the
    // wrong size.
    return QByteArray::fromHex(TAVREL_UPDATE_PUBLIC_KEY);
}

bool verify(const QByteArray& key, const QString& path, const QString& signatureFile)
{
    // A repeated call returns 1, so only a negative result is a failure.
    if (sodium_init() < 0)
        return false;
    const std::optional<QByteArray> signature = readSignature(signatureFile);
    // libsodium gets bare pointers and reads fixed lengths, so both sizes must be right before the
    // final call.
    if (key.size() != crypto_sign_PUBLICKEYBYTES || !signature)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    crypto_sign_state state;
    crypto_sign_init(&state);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(chunk.constData()),
                           static_cast<unsigned long long>(n));
    }
    auto* sig = reinterpret_cast<unsigned char*>(const_cast<char*>(signature->constData()));
    return crypto_sign_final_verify(&state, sig, reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

} // namespace UpdateSignature
