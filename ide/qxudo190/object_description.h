// object_description.h - the printed description of a library object, from its entry and its class.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct IdeContext;

namespace qxudo {

// The parts of a description that "Print Options" lets a person leave out, in the order of its block.
struct PrintChoices {
  bool applicationExplosion = true;
  bool applicationScripts = true;
  bool menuAttributes = true;
  bool menuScripts = true;
  bool windowProperties = true;
  bool windowControls = true;
  bool controlAttributes = true;
  bool controlScripts = true;
  bool windowPicture = true;
  bool windowScripts = true;
};

// The choices of the context's last "Print Options" dialog while it holds them, else those the dialog keeps
// in the profile (section "Library"; a missing key counts as chosen).
PrintChoices PrintChoicesOf(IdeContext* context);

// The lines describing the object of an entry ("w_main.srw", or its compiled name "w_main.win") of the
// library, its members as the session's class queries answer them, the parts chosen. False when the library
// does not open or holds neither the entry's source nor its compiled entry.
bool DescribeObject(void* session, const std::u16string& library, std::u16string_view entry,
                    const PrintChoices& choices, std::vector<std::u16string>* lines);

}  // namespace qxudo
