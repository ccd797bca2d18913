// The direction-angle calculator's window.
//
// The user types the three direction angles of a line into tk1, tk2, tk3
// (angles with the vertical-down, horizontal-north and horizontal-east
// axes) or its plunge and trend into DIP and ALPHA, then double-clicks the
// green field of the other group: DIP converts the angles, tk1 the plunge
// and trend. The sum field sumk shows the sum of the squared direction
// cosines of the angles and cannot be edited. OPEN, Save Last Case and
// CLOSE write the cases to the log "DIRECT.OUT" in the current directory
// through file slot #3.
//
// The fields are the only store of numbers: a handler reads a field's text
// when it needs the number and writes its results back as plain decimal
// text. Every handler runs inside the program's one event guard, so a
// failure (text that is no number, a division by zero, the log not open or
// already open) is reported and the program goes on; fields already
// written stay written.
#pragma once

#include <QWidget>

#include "platform/EventGuard.h"
#include "platform/Platform.h"
#include "textrec/SlotTable.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanta::direct {

class TextField;

class DirectWindow : public QWidget {
 public:
  // The window of the `direct` program, with its fields at their start-up
  // texts and the log closed. Paths are resolved and failures reported
  // through `platform`.
  explicit DirectWindow(platform::Platform& platform, QWidget* parent = nullptr);
  ~DirectWindow() override;

 protected:
  // Closing the window ends the program like EXIT: the log is closed with
  // every line written to it.
  void closeEvent(QCloseEvent* event) override;

 private:
  // A rectangle in twips: left, top, width, height.
  struct Twips {
    int left, top, width, height;
  };

  void createWindow();
  void createLabels();
  void createFields();
  void createButtons();
  void setFocusOrder();
  void connectEvents();

  QLabel* addLabel(const char* name, const QString& caption, Twips place);
  TextField* addField(const char* name, const char* text, Twips place, const QString& caption);
  QPushButton* addButton(const char* name, const char* caption, Twips place);
  void place(QWidget& control, Twips place);

  // The commands.
  void DIP_doubleClicked();    // plunge and trend from the angles
  void tk1_doubleClicked();    // angles from the plunge and trend
  void sumk_clicked();         // refresh the sum field
  void sumk_keyPressed();      // refresh the sum field
  void sumk_textChanged();     // refresh the sum field
  void Command2_clicked();     // OPEN: open the log
  void Command4_clicked();     // Save Last Case
  void Command3_clicked();     // CLOSE: close the log
  void Command1_clicked();     // EXIT: end the program

  // Writes the sum-of-squares check of tk1, tk2, tk3 to sumk.
  void refreshSum();

  platform::Platform& platform_;
  platform::EventGuard guard_;
  textrec::SlotTable slots_;

  TextField* tk1_ = nullptr;
  TextField* tk2_ = nullptr;
  TextField* tk3_ = nullptr;
  TextField* sumk_ = nullptr;
  TextField* DIP_ = nullptr;
  TextField* ALPHA_ = nullptr;
  QPushButton* Command1_ = nullptr;  // EXIT
  QPushButton* Command2_ = nullptr;  // OPEN
  QPushButton* Command3_ = nullptr;  // CLOSE
  QPushButton* Command4_ = nullptr;  // Save Last Case
};

}  // namespace orvanta::direct
