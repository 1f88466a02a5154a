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

// True when `signatureFile` holds a valid signature of `file` by the maker's key. Any thread.
bool verify(const QString& file, const QString& signatureFile);

// Tests sign with a key pair of their own; none goes back to the maker's key.
void setKeyForTesting(std::optional<QByteArray> publicKey);

} // namespace UpdateSignature
