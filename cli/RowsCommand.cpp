// SPDX-License-Identifier: GPL-3.0-or-later
// `rows` builds the rows through the property linker, so it needs the property kit.
#include "CommandErrors.h"
#include "FileCommands.h"
#include "MaterialDocument.h"
#include "vxPropertyLinker.h"
#include "vxPropertyRowsText.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <cstdio>
#include <exception>
#include <memory>

namespace commands {

int rows(const QString &path, Ending ending)
{
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
    if (!document) {
        return unreadable(path, error);
    }
    vxPropertyLinker *previous = currentLinker;
    auto linker = std::make_unique<vxPropertyLinker>();
    setCurrentLinker(linker.get());
    vxClearLastErrorMessage();
    int result = Success;
    try {
        document->file().assignMemberProperties();
        // Written as it is made, in pieces: the text of a big file is many times its size.
        writeRowsText(linker->topLevelProperties(), [](const char *data, qsizetype size) {
            return std::fwrite(data, 1, std::size_t(size), stdout) == std::size_t(size);
        });
    } catch (const std::exception &exception) {
        result = unreadable(path, lastErrorText(exception));
    }
    setCurrentLinker(previous);
    std::fflush(stdout);
    if (ending == Ending::LeaveForExit) {
        // A tree of millions of rows takes a while to take apart.
        (void)linker.release();
        (void)document.release();
    }
    return result;
}

} // namespace commands
