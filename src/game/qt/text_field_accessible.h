#pragma once
// Text fields (line edits) as a screen reader reads them. Qt's own interface
// answers every request for the text's attributes with an empty run, and a
// screen reader that reads a field run by run then stops one letter short
// ("Player On" for "Player One"). This interface gives the field's text as one
// run and is otherwise the field as Qt presents it: editable text, its value,
// its caret and selection, a masked text for passwords.
namespace kestro {

// Makes every line edit of the program read through that interface; the first
// call installs it, later calls do nothing.
void ReadTextFieldsWhole();

} // namespace kestro
