/*
 * Unpacks single named parts of a zip container held in memory, with one bound on the bytes of all
 * parts together. The constructor opens the container and keeps the outcome in open_, so without a
 * usable container contains() finds nothing and read() fails. read() unpacks a part piece by piece
 * and adds its size to unpacked_, which shrinks the room left for later calls.
 */
#include "logic/import_detail.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>

namespace import_detail {

BoundedZip::BoundedZip(const QByteArray &bytes)
    : bytes_(bytes)
{
    // buffer_ works on bytes_ and zip_ on buffer_, so both must stay in place as long as zip_ is
    // used.
    buffer_.setBuffer(&bytes_);
    zip_ = std::make_unique<QuaZip>(&buffer_);
    open_ = zip_->open(QuaZip::mdUnzip);
}

BoundedZip::~BoundedZip()
{
    if (open_)
        zip_->close();
}

bool BoundedZip::contains(const QString &name)
{
    return open_ && zip_->setCurrentFile(name, QuaZip::csSensitive);
}

std::optional<QByteArray> BoundedZip::read(const QString &name, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!open_ || !zip_->setCurrentFile(name, QuaZip::csSensitive))
        return fail(damaged_text());
    QuaZipFileInfo64 info;
    if (!zip_->getCurrentFileInfo(&info))
        return fail(damaged_text());
    if (info.isEncrypted())
        return fail(encrypted_text());
    // After parts of 100 MB in sum, 28 MB of the 128 MB are left; a part read twice counts twice.
    const qint64 room = IMPORT_MAX_UNPACKED_BYTES - unpacked_;
    // The size the container states is checked first, but not trusted: the
    // bytes really unpacked are counted below.
    if (info.uncompressedSize > quint64(room))
        return fail(unpacked_too_large_text());

    QuaZipFile file(zip_.get());
    if (!file.open(QIODevice::ReadOnly))
        return fail(damaged_text());
    QByteArray out;
    // The stated size is only a hint here, so at most 16 MB are set aside before anything is
    // unpacked.
    out.reserve(qsizetype(std::min<quint64>(info.uncompressedSize, 16 * 1024 * 1024)));
    char piece[64 * 1024];
    for (;;) {
        // Never more than one byte past the bound.
        const qint64 wanted = std::min<qint64>(sizeof piece, room + 1 - out.size());
        const qint64 count = file.read(piece, wanted);
        if (count < 0)
            return fail(damaged_text());
        if (count == 0)
            break;
        out.append(piece, qsizetype(count));
        if (out.size() > room)
            return fail(unpacked_too_large_text());
    }
    file.close();
    // A wrong checksum shows when the part is closed.
    if (file.getZipError() != UNZ_OK)
        return fail(damaged_text());
    unpacked_ += out.size();
    return out;
}

} // namespace import_detail
