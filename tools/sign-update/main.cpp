// tavrel-sign-update: the detached signature of an update archive.
//
//   tavrel-sign-update --key KEYFILE ARCHIVE   writes ARCHIVE.sig (base64)
//   tavrel-sign-update --public KEYFILE        prints the public key (64 hex digits), the value
//                                              of the build's TAVREL_UPDATE_PUBLIC_KEY
//   tavrel-sign-update --generate KEYFILE      makes a new key file (mode 0600; it must not exist)
//
// A key file holds the 32-byte Ed25519 seed as 64 hex digits.
#include <sodium.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Both halves come from the seed. libsodium's secret key is the 32-byte seed followed by the
// 32-byte public key, 64 bytes in all.
struct KeyPair {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pub{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
};

// Status 2 sets a wrong command line apart from a failed run, which gives 1.
int usage()
{
    std::fprintf(stderr, "usage: tavrel-sign-update --key KEYFILE ARCHIVE | --public KEYFILE | --generate KEYFILE\n");
    return 2;
}

// Takes the first word of the file, so the newline that generate() writes after the digits does
// not count. On failure it has printed the reason and left keys untouched.
bool readKey(const char* path, KeyPair& keys)
{
    std::ifstream file(path);
    std::string hex;
    if (!(file >> hex) || hex.size() != 2 * crypto_sign_SEEDBYTES) {
        std::fprintf(stderr, "%s: not a key file (64 hex digits)\n", path);
        return false;
    }
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    size_t length = 0;
    // The length test above lets 64 characters of any kind through. One that is not a hex digit
    // ends the conversion early, and the result is refused by the status or by the byte count.
    if (sodium_hex2bin(seed.data(), seed.size(), hex.c_str(), hex.size(), nullptr, &length, nullptr) != 0 ||
        length != seed.size()) {
        std::fprintf(stderr, "%s: not a key file (64 hex digits)\n", path);
        return false;
    }
    crypto_sign_seed_keypair(keys.pub.data(), keys.secret.data(), seed.data());
    // Unlike a plain memset, this call is not dropped by the optimiser when the buffer is not read
    // again.
    sodium_memzero(seed.data(), seed.size());
    return true;
}

int printPublic(const char* keyFile)
{
    KeyPair keys;
    if (!readKey(keyFile, keys))
        return 1;
    std::array<char, 2 * crypto_sign_PUBLICKEYBYTES + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), keys.pub.data(), keys.pub.size());
    std::printf("%s\n", hex.data());
    sodium_memzero(keys.secret.data(), keys.secret.size());
    return 0;
}

int generate(const char* keyFile)
{
    // O_EXCL makes the call fail on an existing file, so a key in use is not overwritten. The mode
    // is given at creation, which leaves no moment with wider rights.
    const int fd = ::open(keyFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(keyFile);
        return 1;
    }
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    randombytes_buf(seed.data(), seed.size());
    // 66 bytes: 64 digits, the newline and a null. The conversion is told of 65 and puts its null
    // at index 64, where the newline then replaces it; 65 bytes go to the file.
    std::array<char, 2 * crypto_sign_SEEDBYTES + 2> hex{};
    sodium_bin2hex(hex.data(), hex.size() - 1, seed.data(), seed.size());
    hex[2 * crypto_sign_SEEDBYTES] = '\n';
    const ssize_t written = ::write(fd, hex.data(), 2 * crypto_sign_SEEDBYTES + 1);
    sodium_memzero(seed.data(), seed.size());
    sodium_memzero(hex.data(), hex.size());
    if (::close(fd) != 0 || written != 2 * crypto_sign_SEEDBYTES + 1) {
        std::perror(keyFile);
        return 1;
    }
    // Reads the new file back, so the printed key belongs to what was stored.
    return printPublic(keyFile);
}

// Uses libsodium's multi-part signing, which signs a hash of the data (Ed25519ph). Its signature
// does not match crypto_sign_verify_detached() on the whole archive; a verifier needs the
// multi-part calls too.
int sign(const char* keyFile, const char* archive)
{
    KeyPair keys;
    if (!readKey(keyFile, keys))
        return 1;
    std::FILE* in = std::fopen(archive, "rb");
    if (!in) {
        std::perror(archive);
        return 1;
    }
    crypto_sign_state state;
    crypto_sign_init(&state);
    // Reading in 64 KiB pieces keeps memory use the same for an archive of any size.
    std::vector<unsigned char> chunk(1 << 16);
    size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0)
        crypto_sign_update(&state, chunk.data(), n);
    // fread() gives 0 both at the end and on an error. The stream has to be asked which it was
    // before it is closed, or a partly read archive would be signed.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        std::fprintf(stderr, "%s: could not be read\n", archive);
        return 1;
    }
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_final_create(&state, signature.data(), nullptr, keys.secret.data());
    sodium_memzero(keys.secret.data(), keys.secret.size());
    // The macro counts the final null: 64 bytes make 88 characters, so 89 are reserved.
    std::array<char, sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)> text{};
    sodium_bin2base64(text.data(), text.size(), signature.data(), signature.size(), sodium_base64_VARIANT_ORIGINAL);
    const std::string out = std::string(archive) + ".sig";
    std::FILE* sig = std::fopen(out.c_str(), "w");
    // fclose() belongs to the check because buffered text may be written only then, and a full
    // disk would show up there.
    if (!sig || std::fprintf(sig, "%s\n", text.data()) < 0 || std::fclose(sig) != 0) {
        std::perror(out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the other libsodium calls. A positive result means it was already
    // initialised, so only a negative one is a failure.
    if (sodium_init() < 0)
        return 1;
    // argc counts the program name, so --key with its two files makes 4.
    if (argc == 4 && std::strcmp(argv[1], "--key") == 0)
        return sign(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--public") == 0)
        return printPublic(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0)
        return generate(argv[2]);
    return usage();
}
