#pragma once
// Lists that a screen reader names by what they choose ("Player Three type",
// "Baud rate"), not by the entry they show: a closed list given an accessible
// name reports that name, its entry as its value, and opens on its press action.
class QComboBox;
class QString;

namespace kestro {

// Makes `list` read by `name`; call it before the list has entries (a list
// is known to assistive technology from its first change on). The first call
// installs the interface for the program.
void NameListForReaders(QComboBox* list, const QString& name);

} // namespace kestro
