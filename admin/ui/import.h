// The server imports on real windows: the wizard's two import buttons run the
// import, and the Windows directory question of Windows NT 3.x is the dialog
// "Specify Your Windows Dir." (Tdirectoryquest).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vardolin {
struct Workspace;
}

namespace vardolin::ui {

class QtPrompter;
class Tdirectoryquest;
class Tnewservfrm;

// Shows the directory question with `text` above its edit (which starts
// empty) and the normal cursor while it is open. The edit's text when
// "Import!" closed it, nullopt on "Cancel" or the close box.
std::optional<std::string> askWindowsDirectory(Tdirectoryquest& dialog, std::string_view text);

// Puts `dialog` behind the dialog port's Windows directory question.
void connectWindowsDirectoryQuestion(QtPrompter& prompter, Tdirectoryquest& dialog);

// Gives the wizard its import handler (take control and import) and, when the
// workspace's dialog port is the Qt one, puts `dialog` behind its Windows
// directory question.
void installServerImport(Workspace& ws, Tnewservfrm& wizard, Tdirectoryquest& dialog);

}  // namespace vardolin::ui
