// Qt's messages on standard error, as a user of the suite sees them.
#pragma once

namespace orvanta::platform {

// Installs, before the application object is made, a message handler that
// leaves out Qt's note "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting
// to ...": where that variable is unset (ssh, cron, containers) Qt uses a
// folder of its own below /tmp, which works, and the note asks nothing of
// the user. Every other message goes to the handler installed before.
void leaveOutQtNotes();

}  // namespace orvanta::platform
