#pragma once
// Every message box of the system goes through message_box(): the error
// display, questions, diagnostics. The GUI shows a dialog, the headless
// default prints the text on stderr and answers with the default button.

#include <cstdint>
#include <string>

#include "platform/window.h"

// Buttons.
constexpr std::uint32_t MB_OK = 0x0000;
constexpr std::uint32_t MB_OKCANCEL = 0x0001;
constexpr std::uint32_t MB_YESNOCANCEL = 0x0003;
constexpr std::uint32_t MB_YESNO = 0x0004;
constexpr std::uint32_t MB_TYPEMASK = 0x000F;
// Icons.
constexpr std::uint32_t MB_ICONSTOP = 0x0010;
constexpr std::uint32_t MB_ICONQUESTION = 0x0020;
constexpr std::uint32_t MB_ICONEXCLAMATION = 0x0030;  // the warning icon
constexpr std::uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr std::uint32_t MB_ICONINFORMATION = 0x0040;
constexpr std::uint32_t MB_ICONMASK = 0x00F0;
// The second button is the default one.
constexpr std::uint32_t MB_DEFBUTTON2 = 0x0100;
constexpr std::uint32_t MB_DEFMASK = 0x0F00;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The application title, the caption of every box.
inline constexpr const char* kAppTitle = "Orbweaver";

// Shows a box and returns the answer (IDOK, IDYES, IDNO, IDCANCEL).
int message_box(Window owner, const std::string& text, const std::string& caption,
                std::uint32_t style);

// The answer a box of this style gives when nobody chooses: its default
// button.
int message_box_default_answer(std::uint32_t style);
