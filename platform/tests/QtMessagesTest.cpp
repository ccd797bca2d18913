// Qt's note on a missing XDG_RUNTIME_DIR is left out; every other message
// still reaches the handler installed before.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/QtMessages.h"

namespace orvanta::platform {
namespace {

QStringList recorded;

void record(QtMsgType, const QMessageLogContext&, const QString& message) { recorded.append(message); }

// Everything recorded while the runtime folder is asked for with
// XDG_RUNTIME_DIR unset, and a warning of another kind.
QStringList messagesWithoutRuntimeDir() {
  recorded.clear();
  const char* set = std::getenv("XDG_RUNTIME_DIR");
  const std::optional<std::string> saved = set == nullptr ? std::nullopt : std::optional<std::string>(set);
  ::unsetenv("XDG_RUNTIME_DIR");
  QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  qWarning("a warning of another kind");
  if (saved) ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
  return recorded;
}

bool mentionsRuntimeDir(const QStringList& messages) {
  for (const QString& message : messages)
    if (message.contains(QLatin1String("XDG_RUNTIME_DIR"))) return true;
  return false;
}

TEST(QtMessages, TheNoteOnAMissingRuntimeFolderIsLeftOutAndNothingElse) {
  const QtMessageHandler original = qInstallMessageHandler(&record);
  // What Qt itself says: the note, which every program printed.
  const QStringList before = messagesWithoutRuntimeDir();
  EXPECT_TRUE(mentionsRuntimeDir(before)) << before.join(QLatin1String(" | ")).toStdString();

  leaveOutQtNotes();
  const QStringList after = messagesWithoutRuntimeDir();
  EXPECT_FALSE(mentionsRuntimeDir(after)) << after.join(QLatin1String(" | ")).toStdString();
  EXPECT_TRUE(after.contains(QLatin1String("a warning of another kind")));
  qInstallMessageHandler(original);
}

}  // namespace
}  // namespace orvanta::platform
