// fake_object_painter.h - an object painter as the IDE shows one in its client window: it holds an object of
// a library (or a file) and answers the IDE's questions to its painters: 1079 (0x437) which object it shows,
// 1096 (0x448) which IDE context it works in, 1112 whether it is in its SQL Select mode.
#pragma once

#include <windows.h>

#include <string>

struct IdeContext;

namespace testkit {

class FakeObjectPainter {
 public:
  // What the painter holds: an object of a library ("w_main", "T:\app.qxl") or, with an empty object name, a
  // file (its path in `library`).
  struct Shown {
    std::u16string objectName;
    std::u16string library;
    WORD objectKind = 1002;  // written at byte 1046 of the asker's record, as the IDE's painters answer
  };

  // The painter window, made as the last child of the client window (the IDE's painter area).
  FakeObjectPainter(HWND client, Shown shown, IdeContext* context = nullptr);
  ~FakeObjectPainter();
  FakeObjectPainter(const FakeObjectPainter&) = delete;
  FakeObjectPainter& operator=(const FakeObjectPainter&) = delete;

  HWND Window() const { return m_window; }
  // Whether the painter shows its SQL Select mode (the answer to 1112).
  void SetSqlSelectMode(bool on) { m_sqlSelect = on; }
  // Whether it answers 1079 at all (a painter of another kind answers 0).
  void SetAnswersObject(bool on) { m_answersObject = on; }
  // How often each question reached it.
  int ObjectQueries() const { return m_objectQueries; }
  int ContextQueries() const { return m_contextQueries; }
  int SqlModeQueries() const { return m_sqlQueries; }

  static constexpr UINT kObjectQuery = 1079;
  static constexpr UINT kContextQuery = 1096;
  static constexpr UINT kSqlModeQuery = 1112;
  // The bytes the 1079 answer fills: two texts of 260 characters, six more and the object kind.
  static constexpr size_t kObjectKindOffset = 1046;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Answer(UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  Shown m_shown;
  IdeContext* m_context;
  bool m_sqlSelect = false;
  bool m_answersObject = true;
  int m_objectQueries = 0;
  int m_contextQueries = 0;
  int m_sqlQueries = 0;
};

}  // namespace testkit
