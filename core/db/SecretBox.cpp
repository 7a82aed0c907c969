/*
 * Seals short texts for storage and opens them again with libsodium's XChaCha20-Poly1305, under a
 * key kept in a small file. loadKey must succeed first: it drops the old key and hands over to
 * readKey or makeKey, which fill m_key and set m_ready, and protect and reveal refuse to work
 * until then. A sealed value is a prefix plus the Base64 of nonce, ciphertext and tag;
 * decodeSealed checks that form for both reveal and looksSealed.
 */
#include "core/db/SecretBox.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bump for any change to the sealed form.
const char kSealedPrefix[] = "kov1:";
// Bump for any change to the key file's layout.
const char kKeyFileMagic[] = "KOVKEY01";
// The terminating zero is not part of the file: 8 magic bytes and 32 key bytes make a file of
// exactly 40 bytes.
constexpr std::size_t kMagicBytes = sizeof(kKeyFileMagic) - 1;
constexpr std::size_t kKeyFileBytes = kMagicBytes + SecretBox::kKeyBytes;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Passwords are short; anything longer stored in the column is not ours to open.
constexpr qsizetype kMaxSealedChars = 4096;

QString systemError(const char* what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

// sodium_init returns 1 when the library was already started, so only a negative result is a
// failure. The static runs it once.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Closes a descriptor on every exit path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Gives up the descriptor before closing it, so the destructor cannot close the same number
    // twice. Unlike the destructor, it reports a failed close.
    bool closeChecked()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// write may accept less than asked: if 24 of 40 bytes go out, the next round sends the remaining
// 16. On failure errno is left for the caller to report.
bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// The nonce and sealed bytes of a value in the sealed form; false for anything else.
bool decodeSealed(const QString& stored, QByteArray* box)
{
    if (!stored.startsWith(QLatin1String(kSealedPrefix)) || stored.size() > kMaxSealedChars)
        return false;
    // Decoding stops at an invalid character instead of skipping it. The shortest valid box is 40
    // bytes, a 24-byte nonce and a 16-byte tag around an empty text; reveal's length arithmetic
    // depends on this minimum.
    auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(qsizetype(sizeof(kSealedPrefix) - 1)).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < qsizetype(kNonceBytes + kTagBytes))
        return false;
    *box = std::move(decoded.decoded);
    return true;
}

} // namespace

SecretBox::~SecretBox() { forget(); }

// The path is made absolute, so a later change of working directory does not matter. For
// /data/x.db it is /data/kov.key, and databases in one folder share that key.
QString SecretBox::keyPathForDatabase(const QString& databasePath)
{
    return QFileInfo(databasePath).absolutePath() + QStringLiteral("/kov.key");
}

bool SecretBox::keyFileExists(const QString& keyPath)
{
    struct stat info { };
    // lstat also counts a dangling symbolic link as present, so loadKey goes to readKey, which
    // refuses links, and makes no new key.
    return ::lstat(QFile::encodeName(keyPath).constData(), &info) == 0;
}

bool SecretBox::loadKey(const QString& keyPath, bool mayCreate, QString* error)
{
    // The old key goes first, so a failed load leaves the object not ready.
    forget();
    if (!sodiumReady()) {
        if (error)
            *error = QStringLiteral("the cryptographic library cannot start");
        return false;
    }
    if (keyFileExists(keyPath))
        return readKey(keyPath, error);
    if (!mayCreate) {
        if (error)
            *error = QStringLiteral("the key file %1 is missing").arg(keyPath);
        return false;
    }
    return makeKey(keyPath, error);
}

bool SecretBox::readKey(const QString& keyPath, QString* error)
{
    const QByteArray path = QFile::encodeName(keyPath);
    FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (error)
            *error = systemError("the key file cannot be opened", errno);
        return false;
    }
    struct stat info { };
    // The checks use the open descriptor, not the path, so they concern the very file that is read
    // below.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != off_t(kKeyFileBytes)) {
        if (error)
            *error = QStringLiteral("the key file %1 is not a key file of this program").arg(keyPath);
        return false;
    }
    // A mode of 0644 has group and other bits set and is tightened to 0600; 0600 passes untouched.
    // Coming after the size check, this leaves files of another size alone.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) {
        if (error)
            *error = systemError("the key file is open to other users and cannot be restricted", errno);
        return false;
    }
    std::array<unsigned char, kKeyFileBytes> content {};
    std::size_t got = 0;
    // Short reads are continued; an early end or an error leaves got below 40 and the file is
    // rejected.
    while (got < content.size()) {
        const ssize_t n = ::read(fd.get(), content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    const bool valid = got == content.size() && std::memcmp(content.data(), kKeyFileMagic, kMagicBytes) == 0;
    if (valid) {
        std::memcpy(m_key.data(), content.data() + kMagicBytes, kKeyBytes);
        m_ready = true;
    } else if (error) {
        *error = QStringLiteral("the key file %1 is not a key file of this program").arg(keyPath);
    }
    // Wipes the stack copy of the key whether or not the file was valid.
    sodium_memzero(content.data(), content.size());
    return valid;
}

bool SecretBox::makeKey(const QString& keyPath, QString* error)
{
    // Written in full under a private name first, then linked into place: a
    // reader never sees half a key, and a key file made meanwhile by another
    // process is kept (link() never replaces).
    const QByteArray path = QFile::encodeName(keyPath);
    // A leftover with the same process id is removed first, because O_EXCL would refuse to open
    // over it.
    const QByteArray temporary = path + ".new." + QByteArray::number(qint64(::getpid()));
    ::unlink(temporary.constData());
    std::array<unsigned char, kKeyFileBytes> content {};
    std::memcpy(content.data(), kKeyFileMagic, kMagicBytes);
    crypto_aead_xchacha20poly1305_ietf_keygen(content.data() + kMagicBytes);
    bool written = false;
    {
        FileDescriptor fd(::open(
            temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (fd.get() < 0) {
            if (error)
                *error = systemError("the key file cannot be made", errno);
        } else {
            // The order matters: the bytes are flushed to disk and the close is checked before the
            // file may get its final name.
            written = writeAll(fd.get(), content.data(), content.size()) && ::fsync(fd.get()) == 0
                && fd.closeChecked();
            if (!written && error)
                *error = systemError("the key file cannot be written", errno);
        }
    }
    bool linked = false;
    int linkError = 0;
    if (written) {
        linked = ::link(temporary.constData(), path.constData()) == 0;
        // errno is saved here because the unlink below may change it. EEXIST is not reported, as
        // readKey then takes over.
        linkError = linked ? 0 : errno;
        if (!linked && linkError != EEXIST && error)
            *error = systemError("the key file cannot be put in place", linkError);
    }
    ::unlink(temporary.constData());
    // The new key is adopted only once it is in place, so m_key never holds a key that was not put
    // on disk.
    if (linked) {
        std::memcpy(m_key.data(), content.data() + kMagicBytes, kKeyBytes);
        m_ready = true;
    }
    sodium_memzero(content.data(), content.size());
    if (linked)
        return true;
    if (written && linkError == EEXIST)
        return readKey(keyPath, error); // another process was first: use its key
    return false;
}

void SecretBox::forget()
{
    sodium_memzero(m_key.data(), m_key.size());
    m_ready = false;
}

// Sealing the same text twice gives different values, since the nonce is drawn afresh each time.
// The context is authenticated but not stored, so reveal needs the identical string; it must not
// be null.
bool SecretBox::protect(const QString& clearText, const char* context, QString* sealed) const
{
    if (!m_ready || !sealed)
        return false;
    const QByteArray message = clearText.toUtf8();
    // Five bytes of text make a box of 24 + 5 + 16 = 45 bytes, which is 60 Base64 characters and
    // 65 with the prefix. The longest text that fits the limit is 3026 bytes of UTF-8.
    QByteArray box(qsizetype(kNonceBytes + message.size() + kTagBytes), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(out, kNonceBytes);
    unsigned long long boxLength = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_encrypt(out + kNonceBytes, &boxLength,
        reinterpret_cast<const unsigned char*>(message.constData()), message.size(),
        reinterpret_cast<const unsigned char*>(context), std::strlen(context), nullptr, out, m_key.data());
    if (rc != 0)
        return false;
    box.truncate(qsizetype(kNonceBytes + boxLength));
    QString result = QLatin1String(kSealedPrefix) + QString::fromLatin1(box.toBase64());
    // reveal() refuses longer values: one this long would never open again.
    if (result.size() > kMaxSealedChars)
        return false;
    *sealed = std::move(result);
    return true;
}

std::optional<QString> SecretBox::reveal(const QString& stored, const char* context) const
{
    QByteArray box;
    if (!m_ready || !decodeSealed(stored, &box))
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(box.constData());
    // For a 45-byte box this leaves 21 bytes, of which 5 are text.
    const std::size_t boxLength = std::size_t(box.size()) - kNonceBytes;
    QByteArray message(qsizetype(boxLength - kTagBytes), Qt::Uninitialized);
    unsigned long long messageLength = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(message.data()), &messageLength, nullptr, in + kNonceBytes,
        boxLength, reinterpret_cast<const unsigned char*>(context), std::strlen(context), in, m_key.data());
    // Fails when the key, the context or any byte of the box differs from what was sealed.
    if (rc != 0)
        return std::nullopt;
    QString clearText = QString::fromUtf8(message.constData(), qsizetype(messageLength));
    sodium_memzero(message.data(), std::size_t(message.size()));
    return clearText;
}

// Does the full decryption and drops the text, so it is also false while no key is loaded.
bool SecretBox::opens(const QString& stored, const char* context) const
{
    return reveal(stored, context).has_value();
}

// Checks the form only and needs no key.
bool SecretBox::looksSealed(const QString& stored)
{
    QByteArray box;
    return decodeSealed(stored, &box);
}
