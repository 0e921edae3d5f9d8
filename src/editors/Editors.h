#pragma once
#include <QChar>
#include <memory>

class QWidget;

namespace sc {

struct Module;
class TitleEditor;

// The editor of a medium letter ("T", "L", "D"), not shown yet; the caller
// sets DialogMode (and CurrentID for "Edit") and then shows it.
std::unique_ptr<TitleEditor> CreateTitleEditor(Module& m, QChar letter, QWidget* parent);

} // namespace sc
