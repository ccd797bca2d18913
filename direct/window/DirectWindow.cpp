#include "DirectWindow.h"

#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <string>
#include <vector>

#include "CaptionLabel.h"
#include "TextField.h"
#include "direct/Angles.h"
#include "direct/NumberText.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::direct {
namespace {

constexpr int kLogSlot = 3;
constexpr const char* kLogFile = "DIRECT.OUT";
// The log's failures in the user's words: the file and the button to click.
constexpr const char* kLogNotOpen = "the log DIRECT.OUT is not open: click OPEN first";
constexpr const char* kLogAlreadyOpen = "the log DIRECT.OUT is already open: click CLOSE first";
constexpr const char* kLogHeader =
    "line data: angles with vertical-down, horizontal-north,horizontal-east,plunge,trend";

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kLightCyan(128, 255, 255);

// The captions of the angle fields' labels; messages name the fields by them.
const char* const kVerticalCaption = "Angle with VERTICAL-DOWN axis";
const char* const kNorthCaption = "Angle with HORIZONTAL-NORTH axis";
const char* const kEastCaption = "Angle with HORIZONTAL-EAST axis";

// The font of every control the window gives none: the classic dialog
// font where it exists, else a sans serif of the same size. Its narrow
// metrics are what the captions were laid out for.
QFont dialogFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(7.5);
  return font;
}

// The headings' font. Fully hinted, its letters keep whole pixels: at
// 12 point "Plunge / Trend " reaches from the top of the "l" to the bottom
// of the "g" in 14 of its label's 17 pixels, where the smoothed edges of
// unhinted letters take 16.
QFont headingFont() {
  QFont font(QStringLiteral("Times New Roman"), 12);
  font.setBold(true);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// The instructions: the runs of blanks make the label's word wrap put each
// phrase on a line of its own.
QString instructions() {
  return QStringLiteral("Enter input data:") + QString(28, u' ') +
         QStringLiteral("3 angles OR plunge/trend.") + QString(8, u' ') +
         QStringLiteral("Then:") + QString(28, u' ') +
         QStringLiteral("double-click opposite  green label");
}

void setBackground(QWidget& control, const QColor& colour) {
  QPalette palette = control.palette();
  if (qobject_cast<QLineEdit*>(&control) != nullptr) {
    palette.setColor(QPalette::Base, colour);
  } else {
    palette.setColor(QPalette::Window, colour);
    control.setAutoFillBackground(true);
  }
  control.setPalette(palette);
}

// A label's caption as messages name its field: "the angle with
// HORIZONTAL-NORTH axis".
QString captionInMessages(const char* caption) {
  QString words = QString::fromLatin1(caption);
  words[0] = words[0].toLower();
  return QStringLiteral("the ") + words;
}

// The number a field holds; a failure names the field as the user sees it.
double fieldNumber(const TextField& field) {
  return numberFromText(field.text().toStdString(), field.messageName().toStdString());
}

QString plainText(double number) { return QString::fromStdString(textrec::plainForm(number)); }

}  // namespace

DirectWindow::DirectWindow(platform::Platform& platform, QWidget* parent)
    : QWidget(parent),
      platform_(platform),
      // Nothing to restore: fields already written stay written. Saved cases
      // reach DIRECT.OUT at the end of every event.
      guard_(platform, {}, [this] { slots_.flushAll(); }),
      slots_([&platform](const std::string& path) { return platform.resolve(path); }) {
  createWindow();
  createLabels();
  createFields();
  createButtons();
  setFocusOrder();
  connectEvents();
}

DirectWindow::~DirectWindow() = default;

void DirectWindow::createWindow() {
  setWindowTitle(
      QStringLiteral("Two-way conversion between Directional Angles  &  Plunge / Trend of a line"));
  setWindowIcon(QIcon(QStringLiteral(":/direct/direct.svg")));
  setFont(dialogFont());
  const int px = platform_.twipsToPixels(180);
  const int py = platform_.twipsToPixels(3180);
  setGeometry(px, py, platform_.twipsToPixels(8160), platform_.twipsToPixels(3828));
}

void DirectWindow::createLabels() {
  QLabel* title = addLabel("Label5", QStringLiteral("Directional angles of a LINE"),
                           {120, 120, 3135, 375});
  setBackground(*title, kRed);
  title->setAlignment(Qt::AlignCenter);
  title->setFont(headingFont());

  QLabel* help = addLabel("Label8", instructions(), {4080, 120, 3495, 1335});
  setBackground(*help, kBlue);
  QPalette palette = help->palette();
  palette.setColor(QPalette::WindowText, kWhite);
  help->setPalette(palette);
  help->setFrameStyle(QFrame::Box | QFrame::Plain);
  help->setLineWidth(1);
  help->setFont(headingFont());
  help->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  addLabel("Label1", QString::fromLatin1(kVerticalCaption), {480, 720, 2535, 255});
  addLabel("Label2", QString::fromLatin1(kNorthCaption), {360, 1320, 2895, 255});

  QLabel* log = addLabel("Label7", QStringLiteral("Saving input/output to a file named  DIRECT.OUT"),
                         {4920, 1560, 1815, 495});
  setBackground(*log, kYellow);
  log->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  addLabel("Label3", QString::fromLatin1(kEastCaption), {360, 1920, 2655, 255});

  QLabel* sum = addLabel("Label6", QStringLiteral("Sum of squares (=1.0)"), {840, 2280, 1695, 255});
  setBackground(*sum, kRed);

  QLabel* line = addLabel("Label4", QStringLiteral("Plunge / Trend "), {360, 3000, 1815, 255});
  setBackground(*line, kLightCyan);
  line->setAlignment(Qt::AlignCenter);
  line->setFont(headingFont());
}

void DirectWindow::createFields() {
  tk1_ = addField("tk1", "72.6", {3240, 600, 615, 375}, captionInMessages(kVerticalCaption));
  setBackground(*tk1_, kGreen);
  tk1_->setAlignment(Qt::AlignHCenter);
  tk2_ = addField("tk2", "71.8", {3240, 1200, 615, 375}, captionInMessages(kNorthCaption));
  tk3_ = addField("tk3", "25.6", {3240, 1800, 615, 375}, captionInMessages(kEastCaption));
  sumk_ = addField("sumk", "Sum Squares", {2760, 2280, 1095, 375},
                   QStringLiteral("the sum of squares"));
  sumk_->setCharacterKeysDropped(true);
  // Plunge and trend share the label "Plunge / Trend ".
  DIP_ = addField("DIP", "Plunge", {2400, 3000, 615, 375}, QStringLiteral("the plunge"));
  setBackground(*DIP_, kGreen);
  ALPHA_ = addField("ALPHA", "Trend", {3240, 3000, 735, 375}, QStringLiteral("the trend"));
}

void DirectWindow::createButtons() {
  Command2_ = addButton("Command2", "OPEN", {4920, 2160, 855, 375});
  Command3_ = addButton("Command3", "CLOSE", {5880, 2160, 855, 375});
  Command4_ = addButton("Command4", "Save Last Case", {4920, 2640, 1815, 375});
  Command1_ = addButton("Command1", "EXIT", {6840, 3240, 1095, 495});
}

void DirectWindow::setFocusOrder() {
  const std::vector<QWidget*> order = {tk1_,     tk2_,      tk3_,      DIP_,      ALPHA_,
                                       Command1_, sumk_,     Command2_, Command3_, Command4_};
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  tk1_->setFocus();
}

void DirectWindow::connectEvents() {
  connect(DIP_, &TextField::doubleClicked, this, &DirectWindow::DIP_doubleClicked);
  connect(tk1_, &TextField::doubleClicked, this, &DirectWindow::tk1_doubleClicked);
  connect(sumk_, &TextField::clicked, this, &DirectWindow::sumk_clicked);
  connect(sumk_, &TextField::characterKeyPressed, this, &DirectWindow::sumk_keyPressed);
  connect(sumk_, &QLineEdit::textChanged, this, &DirectWindow::sumk_textChanged);
  connect(Command2_, &QPushButton::clicked, this, &DirectWindow::Command2_clicked);
  connect(Command4_, &QPushButton::clicked, this, &DirectWindow::Command4_clicked);
  connect(Command3_, &QPushButton::clicked, this, &DirectWindow::Command3_clicked);
  connect(Command1_, &QPushButton::clicked, this, &DirectWindow::Command1_clicked);
}

QLabel* DirectWindow::addLabel(const char* name, const QString& caption, Twips where) {
  auto* label = new CaptionLabel(caption, this);
  label->setObjectName(QString::fromLatin1(name));
  // One-line captions are centred on their letters; the wrapped ones
  // (the instructions, the log's note) are set to the top.
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setWordWrap(true);
  place(*label, where);
  return label;
}

TextField* DirectWindow::addField(const char* name, const char* text, Twips where,
                                  const QString& caption) {
  auto* field = new TextField(this);
  field->setObjectName(QString::fromLatin1(name));
  field->setCaption(caption);
  field->setText(QString::fromLatin1(text));
  field->setCursorPosition(0);
  place(*field, where);
  return field;
}

QPushButton* DirectWindow::addButton(const char* name, const char* caption, Twips where) {
  auto* button = new QPushButton(QString::fromLatin1(caption), this);
  button->setObjectName(QString::fromLatin1(name));
  place(*button, where);
  return button;
}

void DirectWindow::place(QWidget& control, Twips where) {
  control.setGeometry(platform_.twipsToPixels(where.left), platform_.twipsToPixels(where.top),
                      platform_.twipsToPixels(where.width), platform_.twipsToPixels(where.height));
}

// ---- The commands -----------------------------------------------------------

void DirectWindow::refreshSum() {
  const double vertical = fieldNumber(*tk1_);
  const double north = fieldNumber(*tk2_);
  const double east = fieldNumber(*tk3_);
  // A new text raises sumk's change event at once, which refreshes again,
  // finds the same text and stops.
  const QString sum = plainText(sumOfSquares(vertical, north, east));
  guard_.raise([&] { sumk_->setText(sum); });
}

void DirectWindow::DIP_doubleClicked() {
  guard_.run([this] {
    const double north = fieldNumber(*tk2_);
    const double east = fieldNumber(*tk3_);
    const double vertical = fieldNumber(*tk1_);
    refreshSum();
    const PlungeTrend line = plungeTrendFromAngles(vertical, north, east);
    DIP_->setText(plainText(line.plunge));
    ALPHA_->setText(plainText(line.trend));
  });
}

void DirectWindow::tk1_doubleClicked() {
  guard_.run([this] {
    const double plunge = fieldNumber(*DIP_);
    const double trend = fieldNumber(*ALPHA_);
    // Each angle is written before the next is computed: a line along an
    // axis fails at its angle and leaves the earlier ones shown.
    tk1_->setText(plainText(verticalFromPlungeTrend(plunge, trend)));
    tk2_->setText(plainText(northFromPlungeTrend(plunge, trend)));
    tk3_->setText(plainText(eastFromPlungeTrend(plunge, trend)));
  });
}

void DirectWindow::sumk_clicked() {
  guard_.run([this] { refreshSum(); });
}

void DirectWindow::sumk_keyPressed() {
  guard_.run([this] { refreshSum(); });
}

void DirectWindow::sumk_textChanged() {
  guard_.run([this] { refreshSum(); });
}

void DirectWindow::Command2_clicked() {
  guard_.run([this] {
    if (slots_.isOpen(kLogSlot)) {
      throw RuntimeError(ErrorKind::FileAlreadyOpen, kLogAlreadyOpen);
    }
    slots_.openOutput(kLogSlot, kLogFile);
    slots_.print(kLogSlot, {{kLogHeader, textrec::Separator::LineEnd}});
  });
}

void DirectWindow::Command4_clicked() {
  guard_.run([this] {
    using textrec::Separator;
    if (!slots_.isOpen(kLogSlot)) {
      throw RuntimeError(ErrorKind::BadFileNameOrNumber, kLogNotOpen);
    }
    const auto text = [](const QLineEdit& field) { return field.text().toStdString(); };
    slots_.print(kLogSlot, {{text(*tk1_), Separator::Zone},
                            {text(*tk2_), Separator::Zone},
                            {text(*tk3_), Separator::Zone},
                            {text(*DIP_), Separator::Zone},
                            {text(*ALPHA_), Separator::LineEnd}});
  });
}

void DirectWindow::Command3_clicked() {
  guard_.run([this] { slots_.closeAll(); });
}

void DirectWindow::Command1_clicked() {
  guard_.run([this] { slots_.closeAll(); });
  close();
}

void DirectWindow::closeEvent(QCloseEvent* event) {
  guard_.run([this] { slots_.closeAll(); });
  event->accept();
}

}  // namespace orvanta::direct
