#pragma once
// Every message box of the program goes through here, so that tests can see and answer them.
#include <QMessageBox>
#include <QString>
#include <functional>

#include "text/message_port.h"

namespace cheyu {

// Shows a modal box with only an OK button. `parent` null: no owner window.
void ShowMessage(QWidget* parent, const QString& text, const QString& title,
                 QMessageBox::Icon icon = QMessageBox::NoIcon);

// The same for a box the core asks for through a MessagePort.
void ShowMessage(QWidget* parent, const Text& text, const Text& title, MessageIcon icon);

// A Yes/No question; true for Yes. `noByDefault`: No is the default button.
bool AskYesNo(QWidget* parent, const QString& text, const QString& title, bool noByDefault = false);

// The core's questions (是/否, 否 the default) asked with `parent` as their owner.
std::function<bool(const Text& text, const Text& title)> CoreQuestions(QWidget* parent);

// Test hook: when set, boxes are not shown; the hook gets title and text and answers
// (true = Yes/OK).
using MessageBoxHook = std::function<bool(const QString& title, const QString& text)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace cheyu
