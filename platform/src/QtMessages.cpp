/*
 * Drops Qt warnings that begin with the unset XDG_RUNTIME_DIR note and passes every other message
 * to the handler it replaced.
 */
#include "platform/QtMessages.h"

#include <QString>
#include <QtGlobal>

namespace orvanta::platform {
namespace {

QtMessageHandler previous = nullptr;

void leaveOutNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  previous(type, context, message);
}

}  // namespace

void leaveOutQtNotes() {
  // Installing twice would make the handler its own previous handler, so that it calls itself.
  if (previous != nullptr) return;
  previous = qInstallMessageHandler(&leaveOutNotes);
}

}  // namespace orvanta::platform
