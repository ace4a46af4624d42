/*
 * Runs one SafeFileStream from opening to Commit(); an exception before that drops the data.
 */
#include "files/SafeFileWriter.h"

#include <cstddef>

#include "files/SafeFileStream.h"

void WriteFileSafely(const QString& path, const QByteArray& data)
{
    SafeFileStream file(path);
    file.Write(data.constData(), static_cast<std::size_t>(data.size()));
    file.Commit();
}
