#pragma once

#include <QFileIconProvider>

// Icons and type names for a file list, judged by the file's name alone. Qt's own provider
// opens every file listed to look at its first bytes, in the user-interface thread and without
// O_NONBLOCK: a folder of many files then takes minutes, and a FIFO stops the program.
class FileNameIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
