/*
 * Makes and recognises temporary file names that can be verified from their text alone, with no
 * list kept. Both directions go through Check(), so changing the mark, the end, the digit count or
 * the hashed bytes stops names made earlier from being recognised.
 */
#include "files/SaveTemporary.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

constexpr std::string_view kMark = ".kestrane-";
constexpr std::string_view kEnd = ".tmp";
constexpr std::size_t kHexDigits = 16;
// Room for the mark, the nonce, the check and the end within 255 bytes.
constexpr std::size_t kMaxNamePart = 200;

std::string Check(const std::string& namePart, const std::string& nonce)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("kestrane save temporary"));
    // The zero byte marks where one part ends and the next begins. Its length is given because a
    // view of the bare literal would stop at the zero and be empty.
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArrayView(namePart.data(), qsizetype(namePart.size())));
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArrayView(nonce.data(), qsizetype(nonce.size())));
    return hash.result().left(kHexDigits / 2).toHex().toStdString();
}

bool IsLowerHex(std::string_view s)
{
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

std::string NewSaveTemporaryName(const std::string& fileName)
{
    std::string namePart = fileName;
    if (namePart.size() > kMaxNamePart) {
        // namePart[cut] is the first byte dropped: if a two-byte character fills bytes 199 and
        // 200, cut steps back to 199.
        std::size_t cut = kMaxNamePart;
        // Not inside a UTF-8 sequence: FAT and most FUSE mounts refuse a name that is not text.
        while (cut > 0 && (static_cast<unsigned char>(namePart[cut]) & 0xC0) == 0x80)
            --cut;
        namePart.resize(cut);
    }
    const quint64 random = QRandomGenerator::global()->generate64();
    // Padding keeps a small number at 16 digits, which the fixed offsets in IsSaveTemporaryName()
    // rely on.
    const std::string nonce = QByteArray::number(random, 16).rightJustified(kHexDigits, '0').toStdString();
    return "." + namePart + std::string(kMark) + nonce + "-" + Check(namePart, nonce) + std::string(kEnd);
}

bool IsSaveTemporaryName(const std::string& name)
{
    // "." + name part + mark + nonce + "-" + check + end, read from the end.
    const std::size_t tail = kMark.size() + kHexDigits + 1 + kHexDigits + kEnd.size();
    // The tail is 10 + 16 + 1 + 16 + 4 = 47 bytes, so 49 leaves room for the dot and a name part
    // of one byte.
    if (name.size() < 2 + tail || name.front() != '.')
        return false;
    const std::string_view n(name);
    const std::size_t mark = n.size() - tail;
    if (n.substr(mark, kMark.size()) != kMark || n.substr(n.size() - kEnd.size()) != kEnd)
        return false;
    const std::string_view nonce = n.substr(mark + kMark.size(), kHexDigits);
    const std::string_view check = n.substr(mark + kMark.size() + kHexDigits + 1, kHexDigits);
    if (n[mark + kMark.size() + kHexDigits] != '-' || !IsLowerHex(nonce) || !IsLowerHex(check))
        return false;
    const std::string namePart(n.substr(1, mark - 1));
    return Check(namePart, std::string(nonce)) == check;
}
