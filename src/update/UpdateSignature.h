#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The maker's signature of an update archive: a detached Ed25519 signature (the pre-hashed form,
// so that a large archive is read in pieces), base64 in a file beside the archive.
namespace UpdateSignature {

inline constexpr qint64 fileSizeCap = 4096;

// The public key fixed when the application was built (32 bytes).
QByteArray makerKey();

// True when `signatureFile` holds a valid signature of `file` by `publicKey` (the maker's, or a
// test's own). Any thread.
bool verify(const QByteArray& publicKey, const QString& file, const QString& signatureFile);

} // namespace UpdateSignature
