// The signature check of a downloaded archive, with a key pair made for this process. The input is
// the signature file, a NUL byte, and the archive. A signature file is accepted only when it holds
// the archive's one true signature; the true signature, written as the signing tool writes it, is
// always accepted, and never for an archive with one byte more.
#include "FuzzSupport.h"

#include "update/UpdateSignature.h"

#include <sodium.h>

namespace {

struct Keys {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

const Keys& keys()
{
    static const Keys made = [] {
        Keys k{};
        FuzzSupport::require(sodium_init() >= 0, "libsodium starts");
        crypto_sign_keypair(k.publicKey, k.secretKey);
        return k;
    }();
    return made;
}

QByteArray trueSignature(const QByteArray& archive)
{
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(archive.constData()),
                       static_cast<unsigned long long>(archive.size()));
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(signature.data()), nullptr, keys().secretKey);
    return signature;
}

bool verified(const QString& folder, const QByteArray& archive, const QByteArray& signatureFile)
{
    const QString archivePath = folder + QStringLiteral("/update.zip");
    const QString signaturePath = archivePath + QStringLiteral(".sig");
    FuzzSupport::require(FuzzSupport::writeFile(archivePath, archive) &&
                             FuzzSupport::writeFile(signaturePath, signatureFile),
                         "the files can be written");
    const QByteArray key(reinterpret_cast<const char*>(keys().publicKey), crypto_sign_PUBLICKEYBYTES);
    return UpdateSignature::verify(key, archivePath, signaturePath);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    (void)keys();
    const QString folder = FuzzSupport::scratch();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArray signatureFile = split < 0 ? input : input.left(split);
    const QByteArray archive = split < 0 ? QByteArray() : input.mid(split + 1);
    const QByteArray signature = trueSignature(archive);

    if (verified(folder, archive, signatureFile)) {
        const auto decoded =
            QByteArray::fromBase64Encoding(signatureFile.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        FuzzSupport::require(decoded && decoded.decoded == signature, "only the true signature is accepted");
    }
    const QByteArray written = signature.toBase64() + '\n';
    FuzzSupport::require(verified(folder, archive, written), "the true signature is accepted");
    FuzzSupport::require(!verified(folder, archive + 'x', written), "a signature fits one archive only");
    return 0;
}
