// SPDX-License-Identifier: MIT
#include "Form1.h"

#include "RS232.h"
#include "form1_size.h"
#include "frame_role.h"
#include "tooltip_words.h"

#include "Module1.h"
#include "text_units.h"
#include "command_button.h"
#include "drop_down_list.h"
#include "terminal_rules.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {

struct Place {
    const char* control;
    int left;
    int top;
    int width;
    int height;
};

// Frame1 is placed in the window, everything else in Frame1.
constexpr Place kPlaces[] = {
    {"Frame1", 120, 0, 7455, 6375},
    {"Combo1", 120, 360, 1215, 330},
    {"Combo2", 120, 720, 1215, 330},
    {"Combo3", 120, 1080, 1215, 330},
    {"Combo4", 120, 1440, 1215, 330},
    {"Combo5", 120, 1800, 1215, 330},
    {"Combo6", 120, 2160, 1215, 330},
    {"Command1", 240, 2760, 1095, 375},
    {"Label1", 480, 3480, 975, 255},
    {"Command5", 240, 4200, 1095, 735},
    {"Command3", 240, 5520, 1095, 615},
    {"Label2", 1920, 360, 1215, 255},
    {"Text1", 1680, 720, 1455, 4575},
    {"Command2", 1920, 5520, 975, 615},
    {"Label5", 5160, 360, 1095, 255},
    {"Text4", 4080, 720, 3135, 4575},
    {"Command4", 5040, 5520, 975, 615},
};

// How often Timer1 polls the port. RS232.h counts on it in what it promises
// of READBYTE: a program that reads every 100 ms keeps up without loss.
constexpr int kTickMs = 100;

struct ListContents {
    const char* initialText;
    QStringList items;
};

const std::array<ListContents, 6> kLists = {{
    {"1 COM1", {"1 COM1", "2 COM2", "3 COM3", "4 COM4"}},
    {"1200", {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "115200"}},
    {"0 no parity", {"0 no", "1 odd", "2 even", "3 mark", "4 space"}},
    {"8 bits ", {"5 bits", "6 bits", "7 bits", "8 bits "}},
    {"0 stop1", {"0 stop1", "1 stop1.5", "2 stop2"}},
    {"1 buffer", {"1 buffer", "100 bufer", "10000 buf"}},
}};

QFont Arial(qreal points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

template <typename Control>
Control* Named(Control* control, const char* name, QWidget* parent)
{
    control->setObjectName(QLatin1String(name));
    control->setParent(parent);
    return control;
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = Named(new CommandButton(caption), name, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel* Label(const char* name, const QString& caption, QWidget* parent)
{
    auto* label = Named(new QLabel(caption), name, parent);
    label->setFont(Arial(8.25));
    return label;
}

// A face made to Arial's metrics but not Arial itself (Liberation Sans on
// Linux) sets some captions a few pixels wider than the label that Arial's
// were measured for, and the label cuts their last letter. Such a caption's
// letters are set that little closer, as much as it needs and no more.
void FitCaption(QLabel* label)
{
    QFont font = label->font();
    const qreal room = label->contentsRect().width();
    const qreal needed = QFontMetricsF(font).horizontalAdvance(label->text());
    if (needed <= room)
        return;
    const qreal closer = std::ceil(10 * (needed - room) / qreal(label->text().size() - 1)) / 10;
    font.setLetterSpacing(QFont::AbsoluteSpacing, -closer);
    label->setFont(font);
}

TextView* TextBox(const char* name, TextView::Lines lines, QWidget* parent)
{
    return Named(new TextView(lines), name, parent);
}

// An editable list whose field keeps exactly what is typed: no completion,
// no items added on Enter, items in the order given.
QComboBox* List(int number, const ListContents& contents, QWidget* parent)
{
    const QByteArray name = "Combo" + QByteArray::number(number);
    auto* list = Named(new DropDownList, name.constData(), parent);
    list->setEditable(true);
    list->setCompleter(nullptr);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setDuplicatesEnabled(true);
    list->addItems(contents.items);
    const QString initial = QString::fromUtf8(contents.initialText);
    // The current item is the one the text names, or none: "0 no parity" is
    // none of its items, so Down from it gives the first.
    list->setCurrentIndex(int(list->findText(initial)));
    list->setEditText(initial);
    list->setFont(Arial(8.25));
    return list;
}

// The program's drawing in full colour, at every size a title bar or a
// taskbar asks for, up to 256 px at 150 %.
QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 256})
        icon.addFile(QStringLiteral(":/picaxe-terminal-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

Form1::Form1()
{
    Q_INIT_RESOURCE(window);
    AnnounceWindowsAsFrames();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("                k.m.  TERMINÁL PICAXE OVLÁDÁNÍ CD4094"));
    setWindowIcon(ProgramIcon());
    setFixedSize(Pixels(kClientWidth), Pixels(kClientHeight));
    createControls();
    placeControls();
    chainTabOrder();
    connectEvents();
    Text1->setFocus();
    Timer1->start();
}

void Form1::createControls()
{
    Frame1 = Named(new QGroupBox, "Frame1", this);
    for (int i = 0; i < 6; ++i)
        Combo[i] = List(i + 1, kLists[i], Frame1);

    Command1 = Button("Command1", QStringLiteral("Otevřít COM"), Frame1);
    Command1->setFont(Arial(8.25));
    Label1 = Label("Label1", QStringLiteral("Not open"), Frame1);
    Command5 = Button("Command5", QStringLiteral("Smazat vše"), Frame1);
    Command3 = Button("Command3", QStringLiteral("Ukončit program"), Frame1);
    Command3->setFont(Arial(9.75));

    Label2 = Label("Label2", QStringLiteral("Zápis do PICAXE"), Frame1);
    Text1 = TextBox("Text1", TextView::Lines::Wrap, Frame1);
    Text1->setUndoEnabled(true);
    Command2 = Button("Command2", QStringLiteral("Smazat zápis"), Frame1);
    Command2->setFont(Arial(9));

    Label5 = Label("Label5", QStringLiteral("Čtení z PICAXE"), Frame1);
    // The user's own edits in the receive box undo as in the send box; what
    // arrives is no step of undo and leaves the steps as they are.
    Text4 = TextBox("Text4", TextView::Lines::RunOn, Frame1);
    Text4->setUndoEnabled(true);
    Command4 = Button("Command4", QStringLiteral("Smazat čtení"), Frame1);
    Command4->setFont(Arial(9));

    Timer1 = Named(new QTimer, "Timer1", this);
    Timer1->setInterval(kTickMs);
    received_.emplace(Text4);
}

void Form1::placeControls()
{
    for (const Place& place : kPlaces) {
        auto* control = findChild<QWidget*>(QLatin1String(place.control));
        control->setGeometry(Pixels(place.left), Pixels(place.top), Pixels(place.width), Pixels(place.height));
    }
    for (QLabel* label : {Label1, Label2, Label5})
        FitCaption(label);
}

void Form1::chainTabOrder()
{
    QWidget* const order[] = {Text1,    Text4,    Command2, Command1, Combo[5], Combo[4], Combo[3],
                              Combo[2], Combo[1], Combo[0], Command3, Command4, Command5};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void Form1::connectEvents()
{
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(static_cast<DropDownList*>(Combo[0]), &DropDownList::droppingDown, this, &Form1::Combo1_DropDown);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    connect(Text1, &TextView::textChanged, this, &Form1::Text1_Change);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
}

// Opens the port that the lists name. A setting too wide for its place in
// the call makes no call at all, and shows as a failed open.
void Form1::Command1_Click()
{
    std::array<QString, 6> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = Combo[i]->currentText();
    OpenFault fault{};
    const auto call = OpenArgumentsFromTexts(
        {Units(texts[0]), Units(texts[1]), Units(texts[2]), Units(texts[3]), Units(texts[4]), Units(texts[5])},
        &fault);
    PortNumber = call ? call->port : 0;
    const std::int16_t outcome = call ? Module1::OPENCOM(call->port, call->baudRate, call->parity, call->dataBits,
                                                         call->stopBits, call->sendTimeout, call->bufferSize)
                                      : std::int16_t(0);
    if (outcome == 0) {
        Label1->setText(QStringLiteral("COM chyba"));
        PortNumber = 0;
    } else {
        Label1->setText(QStringLiteral("COM open"));
    }
    explainOpen(call, outcome, call ? QString() : FaultInWords(fault, texts[fault.list]));
}

// Label1's tooltip, which accessibility tools give as its description, says
// what the caption cannot: why the open failed, in the library's words, or
// which device is open with which settings, or that the library itself
// could not be loaded. A library without words for a person leaves it empty.
void Form1::explainOpen(const std::optional<OpenArguments>& call, std::int16_t outcome, const QString& whyNot)
{
    if (!call) {
        Label1->setToolTip(whyNot);
        return;
    }
    const auto report = Module1::COMREPORT(call->port);
    reportsSeen_ = report ? report->count : 0;
    if (outcome == 0) {
        Label1->setToolTip(report ? lastReport(call->port, *report) : Module1::BindingProblem());
        return;
    }
    const QString device = deviceNow(call->port);
    Label1->setToolTip(device.isNull() ? QString()
                                       : QStringLiteral("COM%1: %2, %3").arg(call->port).arg(device, SettingsInWords(*call)));
}

// The library's last report for a port, in the user's language when the
// library gives its reasons as codes.
QString Form1::lastReport(std::int16_t port, const Module1::Report& report) const
{
    const auto reason = Module1::COMREASON(port, RS232_LAST_REPORT);
    return reason && reason->code != RS232_NO_REASON ? ReportInWords(port, reason->code, reason->parts) : report.text;
}

// The device a port names now, or why none; null from a library without words.
QString Form1::deviceNow(std::int16_t port) const
{
    if (const auto reason = Module1::COMREASON(port, RS232_DEVICE_NOW))
        return DeviceInWords(reason->code, reason->parts);
    return Module1::COMDEVICE(port).value_or(QString());
}

// A report from the library since the open says that the device went away,
// or that a byte was not sent (a send of the window's is always a byte): the
// tooltip says so, and for a device gone, how to go on. The caption stays;
// only a click of Command1 changes it.
void Form1::noticeReports()
{
    const auto report = Module1::COMREPORT(PortNumber);
    if (!report || report->count == reportsSeen_)
        return;
    reportsSeen_ = report->count;
    const auto reason = Module1::COMREASON(PortNumber, RS232_LAST_REPORT);
    const bool notSent = reason && reason->code == RS232_NOT_SENT;
    Label1->setToolTip(lastReport(PortNumber, *report) + (notSent ? QString() : PlugBackIn()));
}

// Each item names the device its port is at this moment, as the list opens.
void Form1::Combo1_DropDown()
{
    for (int i = 0; i < Combo[0]->count(); ++i) {
        const auto port = PortFromText(Units(Combo[0]->itemText(i)));
        const QString device = port ? deviceNow(*port) : QString();
        Combo[0]->setItemData(i, device.isNull() ? QVariant() : QVariant(device), Qt::ToolTipRole);
    }
}

// Takes every byte waiting on the port into the receive box.
void Form1::Timer1_Timer()
{
    if (PortNumber <= 0)
        return;
    for (std::int16_t value = Module1::READBYTE(PortNumber); value != -1; value = Module1::READBYTE(PortNumber))
        received_->add(value);
    received_->flush();
    noticeReports();
}

// A line ended in the send box goes out as one byte. The rule reads only
// the end of the text, so only the end is taken from the box.
void Form1::Text1_Change()
{
    if (const auto byte = ByteToSend(Units(Text1->textTail(int(kByteToSendReads)))))
        Module1::SENDBYTE(PortNumber, *byte);
}

void Form1::Command2_Click() { Text1->setText(QString()); }

void Form1::Command4_Click() { Text4->setText(QStringLiteral(" ")); }

void Form1::Command5_Click()
{
    Text1->setText(QStringLiteral(" "));
    Text4->setText(QStringLiteral(" "));
}

// Ends the program at once: the event loop is left without closing the
// window, so neither the close handling nor another tick runs.
void Form1::Command3_Click()
{
    Module1::CLOSECOM(PortNumber);
    Timer1->stop();
    QCoreApplication::exit(0);
}

// The window is closing, whatever closed it: the port goes, and the close is
// never refused.
void Form1::closeEvent(QCloseEvent* event)
{
    Module1::CLOSECOM(PortNumber);
    Timer1->stop();
    QWidget::closeEvent(event);
}
