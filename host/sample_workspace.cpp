// sample_workspace.cpp - the sample workspace: the sources of an order application, one or more entries of
// each of the eleven kinds, and the two style libraries whose ancestors the executables generated from it
// inherit, compiled by the virtual machine's compile core; and the workspace and target files that name the
// libraries.
#include "sample_workspace.h"

#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <windows.h>

#include <vector>

#include "source/compiled_entry.h"

namespace {

// One library entry before it is written. The builders below fill it by position, and as all three
// fields have the same type, a swapped comment and source would still compile; keep the order.
// WriteSampleEntry stores the three and then has the entry compiled by its name.
struct SampleObject {
  // A namespace stands in front of the object's name, as in "sales::w_customers.srw"; the compile
  // step finds the stored entry again by this full name.
  std::u16string name;  // the source entry's name: "w_main.srw"
  // Handed over when the entry is opened for writing, so it is no part of the source text. For the
  // sales windows it is the window's title as well.
  std::u16string comment;
  // Text in which each line, the last one included, ends with CR LF, as SampleLines makes it. Its
  // units are written without a terminating zero.
  std::u16string source;
};

// Lines joined with CR LF, as the IDE stores its sources.
std::u16string SampleLines(std::initializer_list<std::u16string_view> lines) {
  // The views are copied into this string before the call returns. That is why callers may pass
  // joined temporaries such as u"long backcolor = " + color: they live until the end of the full
  // expression that holds the call, and nothing points at them afterwards.
  std::u16string text;
  // The inner += returns text itself, so the line end is appended in the same statement. An empty
  // view still yields a line: the list "a", "", "b" becomes a, CR LF, CR LF, b, CR LF, which is 8
  // units. An empty list yields an empty string.
  for (auto line : lines) (text += line) += u"\r\n";
  return text;
}

// The application library: the application, its windows and menus (each inheriting from the main one), a
// tool bar, a function and the structure they share.
std::vector<SampleObject> ApplicationObjects() {
  // Six of the eleven kinds are here: sra, srw, srm, sru, srf and srs. The sources refer to one
  // another by name: orvdemo opens w_orders, w_orders inherits from w_main and m_orders from
  // m_main, each of the two windows names its menu, and f_total takes an array of s_order. To
  // rename an object, change its entry name, its own source and the sources that mention it;
  // w_orders also stands in j_build of the shared library, and "orvdemo" in the target definition
  // at the end of WriteSampleWorkspace.
  return {
      {u"orvdemo.sra", u"The sample application",
       SampleLines({u"forward",
                    u"global type orvdemo from application",
                    u"end type",
                    u"global transaction sqlca",
                    u"global error error",
                    u"global message message",
                    u"end forward",
                    u"",
                    u"global variables",
                    u"string gs_user",
                    u"long gl_sessions = 0",
                    u"end variables",
                    u"",
                    u"global prototypes",
                    u"global function ulong OrvTicks () library \"orvutil.dll\" alias for \"util_ticks\"",
                    u"end prototypes",
                    u"",
                    u"global type orvdemo from application",
                    u"string appname = \"orvdemo\"",
                    u"string displayname = \"Orders demo\"",
                    u"end type",
                    u"global orvdemo orvdemo",
                    u"",
                    u"on orvdemo.create",
                    u"message = create message",
                    u"sqlca = create transaction",
                    u"error = create error",
                    u"end on",
                    u"",
                    u"on orvdemo.destroy",
                    u"destroy(sqlca)",
                    u"destroy(error)",
                    u"destroy(message)",
                    u"end on",
                    u"",
                    u"on orvdemo.open",
                    u"gl_sessions = gl_sessions + 1",
                    u"Open(w_orders)",
                    u"end on"})},
      {u"w_main.srw", u"Main window",
       SampleLines({u"forward",
                    u"global type w_main from window",
                    u"end type",
                    u"type cb_ok from pushbutton within w_main",
                    u"end type",
                    u"type cb_cancel from pushbutton within w_main",
                    u"end type",
                    u"type st_status from label within w_main",
                    u"end type",
                    u"type s_placement from structure within w_main",
                    u"end type",
                    u"end forward",
                    u"",
                    u"type s_placement from structure within w_main",
                    u"long x",
                    u"long y",
                    u"boolean maximized",
                    u"end type",
                    u"",
                    u"shared variables",
                    u"long sl_open_windows = 0",
                    u"end variables",
                    u"",
                    u"global type w_main from window",
                    u"integer width = 2400",
                    u"integer height = 1600",
                    u"string title = \"Orders\"",
                    u"string menuname = \"m_main\"",
                    u"boolean resizable = true",
                    u"cb_ok cb_ok",
                    u"cb_cancel cb_cancel",
                    u"st_status st_status",
                    u"event ue_refresh (long al_row)",
                    u"event ue_status (readonly string as_text)",
                    u"end type",
                    u"global w_main w_main",
                    u"",
                    u"type variables",
                    u"protected s_placement istr_placement",
                    u"private long il_row",
                    u"public string is_filter = \"\"",
                    u"end variables",
                    u"",
                    u"type prototypes",
                    u"public function ulong of_ticks () library \"orvutil.dll\" alias for \"util_ticks\"",
                    u"end prototypes",
                    u"",
                    u"forward prototypes",
                    u"public function integer of_set_status (readonly string as_text)",
                    u"public subroutine of_remember (ref s_placement astr_placement)",
                    u"end prototypes",
                    u"",
                    u"public function integer of_set_status (readonly string as_text)",
                    u"if as_text = \"\" then",
                    u"  return -1",
                    u"end if",
                    u"st_status.text = as_text",
                    u"return 1",
                    u"end function",
                    u"",
                    u"public subroutine of_remember (ref s_placement astr_placement)",
                    u"astr_placement.x = this.x",
                    u"astr_placement.y = this.y",
                    u"astr_placement.maximized = this.windowstate = maximized!",
                    u"end subroutine",
                    u"",
                    u"on w_main.create",
                    u"this.cb_ok = create cb_ok",
                    u"this.cb_cancel = create cb_cancel",
                    u"this.st_status = create st_status",
                    u"this.Control[] = {this.cb_ok, this.cb_cancel, this.st_status}",
                    u"end on",
                    u"",
                    u"on w_main.destroy",
                    u"destroy(this.cb_ok)",
                    u"destroy(this.cb_cancel)",
                    u"destroy(this.st_status)",
                    u"end on",
                    u"",
                    u"on w_main.open",
                    u"sl_open_windows = sl_open_windows + 1",
                    u"of_set_status(\"Ready\")",
                    u"end on",
                    u"",
                    u"on w_main.ue_refresh",
                    u"il_row = al_row",
                    u"end on",
                    u"",
                    u"on w_main.ue_status",
                    u"of_set_status(as_text)",
                    u"end on",
                    u"",
                    u"type cb_ok from pushbutton within w_main",
                    u"integer x = 1600",
                    u"integer y = 1400",
                    u"string text = \"OK\"",
                    u"boolean default = true",
                    u"end type",
                    u"",
                    u"on cb_ok.clicked",
                    u"of_remember(istr_placement)",
                    u"Close(Parent)",
                    u"end on",
                    u"",
                    u"type cb_cancel from pushbutton within w_main",
                    u"integer x = 1960",
                    u"integer y = 1400",
                    u"string text = \"Cancel\"",
                    u"boolean cancel = true",
                    u"end type",
                    u"",
                    u"on cb_cancel.clicked",
                    u"Close(Parent)",
                    u"end on",
                    u"",
                    u"type st_status from label within w_main",
                    u"integer y = 1520",
                    u"string text = \"Ready\"",
                    u"end type"})},
      {u"w_orders.srw", u"The open orders",
       SampleLines({u"forward",
                    u"global type w_orders from w_main",
                    u"end type",
                    u"type lb_orders from listbox within w_orders",
                    u"end type",
                    u"end forward",
                    u"",
                    u"global type w_orders from w_main",
                    u"string title = \"Open orders\"",
                    u"string menuname = \"m_orders\"",
                    u"lb_orders lb_orders",
                    u"event ue_print ()",
                    u"end type",
                    u"global w_orders w_orders",
                    u"",
                    u"type variables",
                    u"private long il_orders",
                    u"end variables",
                    u"",
                    u"forward prototypes",
                    u"public function long of_show (long al_customer, ...)",
                    u"end prototypes",
                    u"",
                    u"public function long of_show (long al_customer, ...)",
                    u"il_orders = lb_orders.TotalItems()",
                    u"event ue_refresh(il_orders)",
                    u"return il_orders",
                    u"end function",
                    u"",
                    u"on w_orders.create",
                    u"call w_main::create",
                    u"this.lb_orders = create lb_orders",
                    u"end on",
                    u"",
                    u"on w_orders.destroy",
                    u"call w_main::destroy",
                    u"destroy(this.lb_orders)",
                    u"end on",
                    u"",
                    u"on w_orders.ue_refresh",
                    u"call w_main::ue_refresh",
                    u"of_set_status(string(al_row) + \" orders\")",
                    u"end on",
                    u"",
                    u"type lb_orders from listbox within w_orders",
                    u"integer width = 2200",
                    u"integer height = 1200",
                    u"boolean sorted = true",
                    u"end type",
                    u"",
                    u"on lb_orders.selectionchanged",
                    u"if index > 0 then Parent.event ue_refresh(index)",
                    u"end on"})},
      {u"m_main.srm", u"Main menu",
       SampleLines({u"forward",
                    u"global type m_main from menu",
                    u"end type",
                    u"type m_file from menu within m_main",
                    u"end type",
                    u"type m_open from menu within m_file",
                    u"end type",
                    u"type m_exit from menu within m_file",
                    u"end type",
                    u"end forward",
                    u"",
                    u"global type m_main from menu",
                    u"m_file m_file",
                    u"end type",
                    u"global m_main m_main",
                    u"",
                    u"on m_main.create",
                    u"m_main = this",
                    u"this.m_file = create m_file",
                    u"this.Item[UpperBound(this.Item)+1] = this.m_file",
                    u"end on",
                    u"",
                    u"on m_main.destroy",
                    u"destroy(this.m_file)",
                    u"end on",
                    u"",
                    u"type m_file from menu within m_main",
                    u"string text = \"&File\"",
                    u"m_open m_open",
                    u"m_exit m_exit",
                    u"end type",
                    u"",
                    u"type m_open from menu within m_file",
                    u"string text = \"&Open...\"",
                    u"string microhelp = \"Opens the open orders\"",
                    u"end type",
                    u"",
                    u"on m_open.clicked",
                    u"Open(w_orders)",
                    u"end on",
                    u"",
                    u"type m_exit from menu within m_file",
                    u"string text = \"E&xit\"",
                    u"end type",
                    u"",
                    u"on m_exit.clicked",
                    u"Close(ParentWindow)",
                    u"end on"})},
      {u"m_orders.srm", u"Menu of the orders window",
       SampleLines({u"forward",
                    u"global type m_orders from m_main",
                    u"end type",
                    u"type m_file from m_main`m_file within m_orders",
                    u"end type",
                    u"type m_view from menu within m_orders",
                    u"end type",
                    u"type m_refresh from menu within m_view",
                    u"end type",
                    u"end forward",
                    u"",
                    u"global type m_orders from m_main",
                    u"m_view m_view",
                    u"end type",
                    u"global m_orders m_orders",
                    u"",
                    u"on m_orders.create",
                    u"call m_main::create",
                    u"this.m_view = create m_view",
                    u"end on",
                    u"",
                    u"type m_file from m_main`m_file within m_orders",
                    u"end type",
                    u"",
                    u"type m_view from menu within m_orders",
                    u"string text = \"&View\"",
                    u"m_refresh m_refresh",
                    u"end type",
                    u"",
                    u"type m_refresh from menu within m_view",
                    u"string text = \"&Refresh\"",
                    u"string microhelp = \"Reads the orders again\"",
                    u"end type",
                    u"",
                    u"on m_refresh.clicked",
                    u"ParentWindow.TriggerEvent(\"ue_refresh\")",
                    u"end on"})},
      {u"u_toolbar.sru", u"Tool bar of the main window",
       SampleLines({u"forward",
                    u"global type u_toolbar from userobject",
                    u"end type",
                    u"type cb_new from pushbutton within u_toolbar",
                    u"end type",
                    u"end forward",
                    u"",
                    u"global type u_toolbar from userobject",
                    u"integer width = 2400",
                    u"integer height = 120",
                    u"cb_new cb_new",
                    u"event ue_button_clicked (string as_name)",
                    u"end type",
                    u"",
                    u"type variables",
                    u"protected string is_buttons[]",
                    u"end variables",
                    u"",
                    u"forward prototypes",
                    u"public function integer of_add_button (readonly string as_name, string as_text)",
                    u"end prototypes",
                    u"",
                    u"public function integer of_add_button (readonly string as_name, string as_text)",
                    u"is_buttons[UpperBound(is_buttons) + 1] = as_name",
                    u"return UpperBound(is_buttons)",
                    u"end function",
                    u"",
                    u"type cb_new from pushbutton within u_toolbar",
                    u"string text = \"New\"",
                    u"end type",
                    u"",
                    u"on cb_new.clicked",
                    u"Parent.event ue_button_clicked(\"new\")",
                    u"end on"})},
      {u"f_total.srf", u"Sum of an order's lines",
       SampleLines({u"global type f_total from globalfunction",
                    u"end type",
                    u"",
                    u"forward prototypes",
                    u"global function decimal f_total (readonly s_order astr_orders[], ref long al_count)",
                    u"end prototypes",
                    u"",
                    u"global function decimal f_total (readonly s_order astr_orders[], ref long al_count)",
                    u"decimal ld_total = 0",
                    u"long ll_order",
                    u"al_count = UpperBound(astr_orders)",
                    u"for ll_order = 1 to al_count",
                    u"  ld_total = ld_total + astr_orders[ll_order].total",
                    u"next",
                    u"return ld_total",
                    u"end function"})},
      {u"s_order.srs", u"An order as a record",
       SampleLines({u"global type s_order from structure",
                    u"long id",
                    u"string customer",
                    u"decimal total",
                    u"date ordered",
                    u"end type"})},
  };
}

// The shared library: the data objects, the projects that build and publish the application, a proxy and a
// function.
std::vector<SampleObject> SharedObjects() {
  // The other five kinds: srd, srq, srp, srj and srx. j_build lists objects from both libraries,
  // w_orders from the application's and d_orders and p_copy from this one. The query and the
  // pipeline split the same table between them, q_orders taking the rows with open = 1 and p_copy
  // those with open = 0. The two methods of x_service have their counterparts, OpenOrders and
  // CloseOrder, in AssemblyMetadata, so a change to one side belongs on the other too.
  return {
      {u"d_orders.srd", u"Orders by customer",
       SampleLines({u"gridlet(units=0 color=16777215 processing=0)",
                    u"column(name=id type=long dbname=\"orders.id\" key=yes)",
                    u"column(name=customer type=char(40) dbname=\"orders.customer\")",
                    u"column(name=total type=decimal(2) dbname=\"orders.total\")",
                    u"column(name=ordered type=date dbname=\"orders.ordered\")",
                    u"text(name=t_title text=\"Open orders\" band=header)",
                    u"line(name=l_rule band=header)",
                    u"compute(name=c_sum expression=\"sum(total for all)\" band=summary)",
                    u"button(name=b_print text=\"Print\" action=15 band=footer)"})},
      {u"q_orders.srq", u"Open orders",
       SampleLines({u"SELECT orders.id, orders.customer, orders.total", u"FROM orders", u"WHERE orders.open = 1",
                    u"ORDER BY orders.customer"})},
      {u"p_copy.srp", u"Copies closed orders to the archive",
       SampleLines({u"PIPELINE(source_connect=demo,destination_connect=archive,type=append,commit=100,errors=10)",
                    u"SOURCE(name=\"orders\")",
                    u"RETRIEVE(statement=\"SELECT id, customer, total FROM orders WHERE open = 0\")",
                    u"DESTINATION(name=\"orders_archive\")"})},
      {u"j_build.srj", u"Build of the sample executable",
       SampleLines({u"",
                    u"EXE:orvdemo.exe,,Orders demo,1",
                    u"PVS:1.0",
                    u"PVN:1,0,0,1",
                    u"FVS:1.0",
                    u"FVN:1,0,0,1",
                    u"OBJ:w_orders,f,Orders,Shows the open orders,,0",
                    u"OBJ:d_orders,r,,,,0",
                    u"OBJ:p_copy,p,Archive,Copies closed orders to the archive,,0",
                    u"TYPE:{8008E5F2-833D-4D59-8B89-923ADF14D4CE}"})},
      {u"j_publish.srj", u"Publishes the order service",
       SampleLines({u"TYPE:{BC707035-5C76-4FF9-A7CF-A30D600FED21}", u"PUBLISH:1"})},
      {u"x_service.srx", u"Proxy of the order service",
       SampleLines({u"global type x_service from proxyobject",
                    u"end type",
                    u"",
                    u"type prototypes",
                    u"public function long of_open_orders (string as_customer)",
                    u"public subroutine of_close_order (long al_order) throws e_closed",
                    u"end prototypes"})},
      {u"f_round.srf", u"Rounds an amount to cents",
       SampleLines({u"global type f_round from globalfunction",
                    u"end type",
                    u"",
                    u"forward prototypes",
                    u"global function decimal f_round (decimal ad_value)",
                    u"end prototypes",
                    u"",
                    u"global function decimal f_round (decimal ad_value)",
                    u"return round(ad_value, 2)",
                    u"end function"})},
  };
}

// The sales objects lie in namespaces: their entry names carry them, "sales" and "sales::reports"; each source
// declares its object by its own short name.
SampleObject NamespacedWindow(const std::u16string& space, const std::u16string& name, const std::u16string& title) {
  // From "sales::reports", "w_daily" and "Daily sales" comes the entry
  // "sales::reports::w_daily.srw", whose source declares plain w_daily. The title is used twice,
  // as the entry's comment and between the quotes of the title line. It goes in as it stands, so
  // it must hold no quote, which would end the script's string early.
  return {space + u"::" + name + u".srw", title,
          SampleLines({u"global type " + name + u" from window", u"string title = \"" + title + u"\"",
                       u"integer width = 1600", u"integer height = 1000", u"end type", u"global " + name + u" " + name})};
}

// Makes a menu with no items and no events, just the type and its global variable. Unlike the
// title of a window above, the comment stays outside the source, so its wording is free.
SampleObject NamespacedMenu(const std::u16string& space, const std::u16string& name, const std::u16string& comment) {
  // The short name is needed three times: as the type, then as both type and name of the global
  // variable, which gives "global m_daily m_daily" for the daily sales.
  return {space + u"::" + name + u".srm", comment,
          SampleLines({u"global type " + name + u" from menu", u"end type", u"global " + name + u" " + name})};
}

// The signature is fixed at one decimal parameter and a decimal result, so the body has to be
// written in terms of ad_value. It becomes one element of the line list, for example "return
// ad_value * 0.95", which makes 95 of 100; a body of several lines would have to bring its own
// inner line ends.
SampleObject NamespacedFunction(const std::u16string& space, const std::u16string& name, const std::u16string& comment,
                                const std::u16string& body) {
  // Used twice below, as the forward prototype and as the head of the definition, so that the two
  // cannot come to differ when the signature is changed.
  const std::u16string prototype = u"global function decimal " + name + u" (decimal ad_value)";
  // The namespace in the entry name keeps functions of one short name apart. The sample has two
  // called f_total: "f_total.srf" in the application library, which sums an array of orders, and
  // "sales::reports::f_total.srf" in the shared one, which rounds a single value.
  return {space + u"::" + name + u".srf", comment,
          SampleLines({u"global type " + name + u" from globalfunction", u"end type", u"", u"forward prototypes",
                       prototype, u"end prototypes", u"", prototype, body, u"end function"})};
}

// A window, a menu and a function for each of the two namespaces, six entries in all. They have no
// library of their own: WriteSampleWorkspace appends them to the shared objects.
std::vector<SampleObject> SalesObjects() {
  // The inner namespace is spelled out in full each time. The helpers add just "::" and the
  // object's name, so passing "reports" alone would put the entry in a namespace outside "sales".
  return {NamespacedWindow(u"sales", u"w_customers", u"Customers"),
          NamespacedMenu(u"sales", u"m_customers", u"Menu of the customers"),
          NamespacedFunction(u"sales", u"f_discount", u"Discount of an amount", u"return ad_value * 0.95"),
          NamespacedWindow(u"sales::reports", u"w_daily", u"Daily sales"),
          NamespacedMenu(u"sales::reports", u"m_daily", u"Menu of the daily sales"),
          NamespacedFunction(u"sales::reports", u"f_total", u"Total of a day", u"return round(ad_value, 2)")};
}

// The look that sets one style library apart from the other.
struct StyleLook {
  // A bare file name. WriteSampleWorkspace puts the folder in front of it, both when it checks
  // that the file is not there yet and when it writes the library.
  const char16_t* file;
  // The comment of the library as a whole, given to it when it is created; the entries inside
  // carry their own.
  const char16_t* comment;
  // A decimal number kept as text, because it is spliced into a script line such as "long
  // backcolor = 16777215" and not used in arithmetic here.
  const char16_t* backColor;  // of the frame and the logon window
  // The enumerated value without its closing "!", which FrameAncestor appends: "AlignAtTop"
  // becomes "AlignAtTop!" in the script. With the mark included here it would appear twice.
  const char16_t* toolbar;    // where the frame's tool bar sits
  // Placed between quotes in the script without escaping, so it must hold no quote itself.
  const char16_t* logonTitle;
  // The letter after "&" is the access key, U in one style and N in the other. The logon window's
  // second label is "&Password:", so P is taken.
  const char16_t* userLabel;
};

// The values follow the field order of StyleLook. They point to string literals, which live as
// long as the program, so the look can be a compile-time constant. This is the style that the
// sample's target lists among its libraries.
constexpr StyleLook kTraditional = {u"dxstyletradition190.qxl", u"Ancestors of the traditional style",
                                    u"276856960", u"AlignAtTop", u"Log On", u"&User ID:"};
// Its library holds entries of the same names as the traditional one, so a target should list one
// of the two and not both. The sample writes this library but leaves it out of the target; to give
// the sample this style, name this file there in place of the other.
constexpr StyleLook kContemporary = {u"dxstylecontemp190.qxl", u"Ancestors of the contemporary style",
                                     u"16777215", u"AlignAtLeft", u"Sign In", u"&Name:"};

// The frame of a generated application: an MDI frame whose generated descendant names the menu and tells which
// kinds of object it offers none of.
SampleObject FrameAncestor(const StyleLook& look) {
  // Turned into a string first, because u"long backcolor = " + look.backColor would try to add two
  // pointers, which does not compile. The same goes for the tool bar below.
  const std::u16string color = look.backColor;
  const std::u16string toolbar = look.toolbar;
  // The open event triggers ue_hidekinds, which hides the menu item of each kind whose ib_hide
  // flag is true; all three are false here, so the ancestor by itself hides nothing. The script
  // reaches the items as m_file.m_openform, m_file.m_openreport and m_file.m_runpipeline, and the
  // window names its menu in menuname, so these names must agree with FrameMenuAncestor. When the
  // window has no valid menu, the event returns before it touches one. of_opensheet passes on the
  // result of OpenSheet, so its caller can tell whether the sheet was opened.
  return {u"w_qxstyle_frame_ancestor.srw", u"Frame of a generated application",
          SampleLines({u"forward",
                       u"global type w_qxstyle_frame_ancestor from window",
                       u"end type",
                       u"end forward",
                       u"",
                       u"global type w_qxstyle_frame_ancestor from window",
                       u"integer width = 3600",
                       u"integer height = 2400",
                       u"string title = \"Application\"",
                       u"string menuname = \"m_qxstyle_frame_ancestor\"",
                       u"windowtype windowtype = MDIHelp!",
                       u"windowstate windowstate = Maximized!",
                       u"long backcolor = " + color,
                       u"toolbaralignment toolbaralignment = " + toolbar + u"!",
                       u"event ue_hidekinds ()",
                       u"end type",
                       u"global w_qxstyle_frame_ancestor w_qxstyle_frame_ancestor",
                       u"",
                       u"type variables",
                       u"public boolean ib_hideforms = false",
                       u"public boolean ib_hidereports = false",
                       u"public boolean ib_hidepipelines = false",
                       u"end variables",
                       u"",
                       u"forward prototypes",
                       u"public function integer of_opensheet (string as_window)",
                       u"end prototypes",
                       u"",
                       u"public function integer of_opensheet (string as_window)",
                       u"window lw_sheet",
                       u"return OpenSheet(lw_sheet, as_window, this, 4, Layered!)",
                       u"end function",
                       u"",
                       u"on w_qxstyle_frame_ancestor.open",
                       u"this.event ue_hidekinds()",
                       u"end on",
                       u"",
                       u"on w_qxstyle_frame_ancestor.ue_hidekinds",
                       u"m_qxstyle_frame_ancestor lm_frame",
                       u"if not IsValid(this.MenuID) then return",
                       u"lm_frame = this.MenuID",
                       u"if ib_hideforms then lm_frame.m_file.m_openform.visible = false",
                       u"if ib_hidereports then lm_frame.m_file.m_openreport.visible = false",
                       u"if ib_hidepipelines then lm_frame.m_file.m_runpipeline.visible = false",
                       u"end on"})};
}

// The frame's menu, alike in both styles: the generated menu puts one item per object into m_objects and may
// hide m_openform.
SampleObject FrameMenuAncestor() {
  // Open Form, Open Report and Run Pipeline do not open anything themselves: each pops up
  // m_objects at the pointer, and the choice is made among the items put there. The click scripts
  // reach m_objects through the global variable m_qxstyle_frame_ancestor, which the create event
  // sets to this menu first. That event then appends File, Objects and Window to Item, each behind
  // the one before, so the order of those three lines is the order on the menu bar. The function
  // takes no look, which keeps the entry the same in both style libraries.
  return {u"m_qxstyle_frame_ancestor.srm", u"Menu of the frame of a generated application",
          SampleLines({u"forward",
                       u"global type m_qxstyle_frame_ancestor from menu",
                       u"end type",
                       u"type m_file from menu within m_qxstyle_frame_ancestor",
                       u"end type",
                       u"type m_openform from menu within m_file",
                       u"end type",
                       u"type m_openreport from menu within m_file",
                       u"end type",
                       u"type m_runpipeline from menu within m_file",
                       u"end type",
                       u"type m_exit from menu within m_file",
                       u"end type",
                       u"type m_objects from menu within m_qxstyle_frame_ancestor",
                       u"end type",
                       u"type m_window from menu within m_qxstyle_frame_ancestor",
                       u"end type",
                       u"type m_cascade from menu within m_window",
                       u"end type",
                       u"end forward",
                       u"",
                       u"global type m_qxstyle_frame_ancestor from menu",
                       u"m_file m_file",
                       u"m_objects m_objects",
                       u"m_window m_window",
                       u"end type",
                       u"global m_qxstyle_frame_ancestor m_qxstyle_frame_ancestor",
                       u"",
                       u"on m_qxstyle_frame_ancestor.create",
                       u"m_qxstyle_frame_ancestor = this",
                       u"this.m_file = create m_file",
                       u"this.m_objects = create m_objects",
                       u"this.m_window = create m_window",
                       u"this.Item[UpperBound(this.Item)+1] = this.m_file",
                       u"this.Item[UpperBound(this.Item)+1] = this.m_objects",
                       u"this.Item[UpperBound(this.Item)+1] = this.m_window",
                       u"end on",
                       u"",
                       u"on m_qxstyle_frame_ancestor.destroy",
                       u"destroy(this.m_file)",
                       u"destroy(this.m_objects)",
                       u"destroy(this.m_window)",
                       u"end on",
                       u"",
                       u"type m_file from menu within m_qxstyle_frame_ancestor",
                       u"string text = \"&File\"",
                       u"m_openform m_openform",
                       u"m_openreport m_openreport",
                       u"m_runpipeline m_runpipeline",
                       u"m_exit m_exit",
                       u"end type",
                       u"",
                       u"on m_file.create",
                       u"this.m_openform = create m_openform",
                       u"this.m_openreport = create m_openreport",
                       u"this.m_runpipeline = create m_runpipeline",
                       u"this.m_exit = create m_exit",
                       u"end on",
                       u"",
                       u"type m_openform from menu within m_file",
                       u"string text = \"&Open Form...\"",
                       u"string microhelp = \"Opens a form of the application\"",
                       u"string toolbaritemname = \"Open!\"",
                       u"end type",
                       u"",
                       u"on m_openform.clicked",
                       u"m_qxstyle_frame_ancestor.m_objects.PopMenu(ParentWindow.PointerX(), ParentWindow.PointerY())",
                       u"end on",
                       u"",
                       u"type m_openreport from menu within m_file",
                       u"string text = \"Open &Report...\"",
                       u"string microhelp = \"Shows a report of the application\"",
                       u"end type",
                       u"",
                       u"on m_openreport.clicked",
                       u"m_qxstyle_frame_ancestor.m_objects.PopMenu(ParentWindow.PointerX(), ParentWindow.PointerY())",
                       u"end on",
                       u"",
                       u"type m_runpipeline from menu within m_file",
                       u"string text = \"Run &Pipeline...\"",
                       u"string microhelp = \"Copies data through a pipeline of the application\"",
                       u"end type",
                       u"",
                       u"on m_runpipeline.clicked",
                       u"m_qxstyle_frame_ancestor.m_objects.PopMenu(ParentWindow.PointerX(), ParentWindow.PointerY())",
                       u"end on",
                       u"",
                       u"type m_exit from menu within m_file",
                       u"string text = \"E&xit\"",
                       u"end type",
                       u"",
                       u"on m_exit.clicked",
                       u"Close(ParentWindow)",
                       u"end on",
                       u"",
                       u"type m_objects from menu within m_qxstyle_frame_ancestor",
                       u"string text = \"&Objects\"",
                       u"end type",
                       u"",
                       u"type m_window from menu within m_qxstyle_frame_ancestor",
                       u"string text = \"&Window\"",
                       u"m_cascade m_cascade",
                       u"end type",
                       u"",
                       u"on m_window.create",
                       u"this.m_cascade = create m_cascade",
                       u"end on",
                       u"",
                       u"type m_cascade from menu within m_window",
                       u"string text = \"&Cascade\"",
                       u"end type",
                       u"",
                       u"on m_cascade.clicked",
                       u"ParentWindow.ArrangeSheets(Cascaded!)",
                       u"end on"})};
}

// The menu of the sheets that the frame opens, alike in both styles.
SampleObject SheetMenuAncestor() {
  // Close and Exit differ by one step upwards: m_close closes ParentWindow, the sheet that has the
  // menu, while m_exit closes the parent of that window, the frame. The exit script therefore
  // counts on the sheet having been opened inside a frame. As in the frame's menu, m_file creates
  // its own two items in its create event, and the menu's create event just creates m_file and
  // appends it to Item.
  return {u"m_qxstyle_menu_ancestor.srm", u"Menu of the sheets of a generated application",
          SampleLines({u"forward",
                       u"global type m_qxstyle_menu_ancestor from menu",
                       u"end type",
                       u"type m_file from menu within m_qxstyle_menu_ancestor",
                       u"end type",
                       u"type m_close from menu within m_file",
                       u"end type",
                       u"type m_exit from menu within m_file",
                       u"end type",
                       u"end forward",
                       u"",
                       u"global type m_qxstyle_menu_ancestor from menu",
                       u"m_file m_file",
                       u"end type",
                       u"global m_qxstyle_menu_ancestor m_qxstyle_menu_ancestor",
                       u"",
                       u"on m_qxstyle_menu_ancestor.create",
                       u"m_qxstyle_menu_ancestor = this",
                       u"this.m_file = create m_file",
                       u"this.Item[UpperBound(this.Item)+1] = this.m_file",
                       u"end on",
                       u"",
                       u"on m_qxstyle_menu_ancestor.destroy",
                       u"destroy(this.m_file)",
                       u"end on",
                       u"",
                       u"type m_file from menu within m_qxstyle_menu_ancestor",
                       u"string text = \"&File\"",
                       u"m_close m_close",
                       u"m_exit m_exit",
                       u"end type",
                       u"",
                       u"on m_file.create",
                       u"this.m_close = create m_close",
                       u"this.m_exit = create m_exit",
                       u"end on",
                       u"",
                       u"type m_close from menu within m_file",
                       u"string text = \"&Close\"",
                       u"string microhelp = \"Closes this sheet\"",
                       u"end type",
                       u"",
                       u"on m_close.clicked",
                       u"Close(ParentWindow)",
                       u"end on",
                       u"",
                       u"type m_exit from menu within m_file",
                       u"string text = \"E&xit\"",
                       u"end type",
                       u"",
                       u"on m_exit.clicked",
                       u"Close(ParentWindow.ParentWindow())",
                       u"end on"})};
}

// Asks for the log-on the database profile lacks, before the application connects.
SampleObject Logon(const StyleLook& look) {
  // The three parts of the look that this window uses are made strings so that they can be joined
  // to the literals around them. The color is the one that FrameAncestor uses, so frame and logon
  // window match within a style.
  const std::u16string color = look.backColor;
  // Ends up between escaped quotes: for the contemporary look the script reads string title =
  // "Sign In".
  const std::u16string title = look.logonTitle;
  // Shown in a label that starts at x 80 and is 400 wide, so it ends at 480, and the text box
  // beside it starts at 520. A longer wording has to fit into those 400 or the text box has to
  // move.
  const std::u16string userLabel = look.userLabel;
  // The window passes its data through the global transaction sqlca. On open it shows the LogID
  // already there; OK stores both text boxes in LogID and LogPass and then closes; Cancel closes
  // without storing, so sqlca keeps what it had. OK has to store before Close(Parent), since the
  // text boxes go with the window. The Control[] statement is one script line made of two adjacent
  // literals that C++ joins; a comma between them would split it into two script lines.
  return {u"w_qxstyle_logon.srw", u"Log-on of a generated application",
          SampleLines({u"forward",
                       u"global type w_qxstyle_logon from window",
                       u"end type",
                       u"type st_userid from label within w_qxstyle_logon",
                       u"end type",
                       u"type sle_userid from textbox within w_qxstyle_logon",
                       u"end type",
                       u"type st_password from label within w_qxstyle_logon",
                       u"end type",
                       u"type sle_password from textbox within w_qxstyle_logon",
                       u"end type",
                       u"type cb_ok from pushbutton within w_qxstyle_logon",
                       u"end type",
                       u"type cb_cancel from pushbutton within w_qxstyle_logon",
                       u"end type",
                       u"end forward",
                       u"",
                       u"global type w_qxstyle_logon from window",
                       u"integer width = 1600",
                       u"integer height = 760",
                       u"string title = \"" + title + u"\"",
                       u"windowtype windowtype = Response!",
                       u"boolean resizable = false",
                       u"long backcolor = " + color,
                       u"st_userid st_userid",
                       u"sle_userid sle_userid",
                       u"st_password st_password",
                       u"sle_password sle_password",
                       u"cb_ok cb_ok",
                       u"cb_cancel cb_cancel",
                       u"end type",
                       u"global w_qxstyle_logon w_qxstyle_logon",
                       u"",
                       u"on w_qxstyle_logon.create",
                       u"this.st_userid = create st_userid",
                       u"this.sle_userid = create sle_userid",
                       u"this.st_password = create st_password",
                       u"this.sle_password = create sle_password",
                       u"this.cb_ok = create cb_ok",
                       u"this.cb_cancel = create cb_cancel",
                       u"this.Control[] = {this.st_userid, this.sle_userid, this.st_password, this.sle_password, "
                       u"this.cb_ok, this.cb_cancel}",
                       u"end on",
                       u"",
                       u"on w_qxstyle_logon.destroy",
                       u"destroy(this.st_userid)",
                       u"destroy(this.sle_userid)",
                       u"destroy(this.st_password)",
                       u"destroy(this.sle_password)",
                       u"destroy(this.cb_ok)",
                       u"destroy(this.cb_cancel)",
                       u"end on",
                       u"",
                       u"on w_qxstyle_logon.open",
                       u"sle_userid.text = sqlca.LogID",
                       u"sle_userid.SetFocus()",
                       u"end on",
                       u"",
                       u"type st_userid from label within w_qxstyle_logon",
                       u"integer x = 80",
                       u"integer y = 100",
                       u"integer width = 400",
                       u"string text = \"" + userLabel + u"\"",
                       u"end type",
                       u"",
                       u"type sle_userid from textbox within w_qxstyle_logon",
                       u"integer x = 520",
                       u"integer y = 90",
                       u"integer width = 960",
                       u"integer limit = 64",
                       u"end type",
                       u"",
                       u"type st_password from label within w_qxstyle_logon",
                       u"integer x = 80",
                       u"integer y = 240",
                       u"integer width = 400",
                       u"string text = \"&Password:\"",
                       u"end type",
                       u"",
                       u"type sle_password from textbox within w_qxstyle_logon",
                       u"integer x = 520",
                       u"integer y = 230",
                       u"integer width = 960",
                       u"boolean password = true",
                       u"end type",
                       u"",
                       u"type cb_ok from pushbutton within w_qxstyle_logon",
                       u"integer x = 820",
                       u"integer y = 440",
                       u"string text = \"OK\"",
                       u"boolean default = true",
                       u"end type",
                       u"",
                       u"on cb_ok.clicked",
                       u"sqlca.LogID = sle_userid.text",
                       u"sqlca.LogPass = sle_password.text",
                       u"Close(Parent)",
                       u"end on",
                       u"",
                       u"type cb_cancel from pushbutton within w_qxstyle_logon",
                       u"integer x = 1160",
                       u"integer y = 440",
                       u"string text = \"Cancel\"",
                       u"boolean cancel = true",
                       u"end type",
                       u"",
                       u"on cb_cancel.clicked",
                       u"Close(Parent)",
                       u"end on"})};
}

// Gives the full set of ancestors for one style. Each style library has to be complete on its own,
// because a target lists one of them and finds all four entries there.
std::vector<SampleObject> StyleObjects(const StyleLook& look) {
  // Just the frame and the logon window depend on the look; the two menus come out the same for
  // both styles. The order decides which entry is written first, and an entry that fails keeps the
  // later ones from being tried.
  return {FrameAncestor(look), FrameMenuAncestor(), SheetMenuAncestor(), Logon(look)};
}

// The .NET assembly of the order service that the proxy x_service stands for, in the metadata library's text
// form; the target names it with its "assemblies" key.
constexpr char16_t kAssemblyFile[] = u"orders.qxm";

// The text is built on each call and written by WriteAssembly. The target definition takes up the
// file by the name in kAssemblyFile, so a change of the file name belongs there and not here.
std::u16string AssemblyMetadata() {
  // Beyond the two methods that x_service mirrors, the text shows a range of forms: properties, a
  // struct nested in a class, and an enum whose middle field has a value of its own while its
  // neighbors have none. Each block is closed by an "end" line of its kind, inner blocks first, so
  // a block that is added needs its own closing line in the right place.
  return SampleLines({u"// The order service of the sample",
                      u"assembly Orders.Service",
                      u"namespace Orders",
                      u"  class OrderService",
                      u"    property string Endpoint",
                      u"    method OpenOrders(string customer) returns int",
                      u"    method CloseOrder(int order)",
                      u"    struct OrderLine",
                      u"      property int Quantity",
                      u"      property decimal Price",
                      u"    end struct",
                      u"  end class",
                      u"  enum OrderState",
                      u"    field Open",
                      u"    field Shipped = 5",
                      u"    field Closed",
                      u"  end enum",
                      u"end namespace",
                      u"end assembly"});
}

// Returns an empty string on success, else a sentence for the user. The other Write functions here
// keep the same convention, so callers can pass the problem on unchanged.
std::u16string WriteAssembly(const std::u16string& path) {
  // Kept in a variable because the write call below takes both the pointer and the length.
  std::u16string metadata = AssemblyMetadata();
  // CREATE_NEW fails when the file exists, so an assembly that turned up after the check in
  // WriteSampleWorkspace is left as it is and reported as a failure. Share mode 0 keeps others
  // from opening the file until the handle is closed.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A nonzero result means success for ShrFileWriteText, while ShrEntryOpen and ShrLibraryCreate
  // below return 0 for it; do not carry one test over to the other. The length is given in UTF-16
  // units and the file is written as UTF-8. When the file could not be created, the && skips the
  // write.
  bool written = file != INVALID_HANDLE_VALUE &&
                 ShrFileWriteText(nullptr, file, metadata.c_str(), static_cast<int>(metadata.size()), nullptr, 0,
                                  SHR_ENCODING_UTF8) != 0;
  // CreateFileW reports failure with INVALID_HANDLE_VALUE and not with null, so a plain null test
  // would not do here. The handle is closed whether or not the write succeeded.
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // The same sentence covers a file that could not be created and one that could not be filled;
  // ShownPath gives the path as it is displayed.
  return written ? std::u16string() : u"The assembly " + qxhost::ShownPath(path) + u" cannot be written.";
}

// Stores the source first and then compiles it from the library, so a source that does not compile
// is already stored when the message comes back. The library must be open for reading and writing,
// and stays open for the next entry.
std::u16string WriteSampleEntry(HLIBRARY library, const SampleObject& object) {
  // The three calls run in this order and the first failure ends the chain. Open and close return
  // 0 on success, whereas the write signals failure with a negative number. The write wants its
  // length in bytes: the line "end type" with its CR LF is 10 units and therefore 20 bytes. The
  // entry is closed before the compile below, which gets the library and the entry's name, not the
  // text.
  if (ShrEntryOpen(library, object.name.c_str(), SHR_ENTRY_WRITE, object.comment.c_str()) != 0 ||
      ShrEntryWrite(library, object.source.data(), static_cast<DWORD>(object.source.size() * sizeof(char16_t))) < 0 ||
      ShrEntryClose(library) != 0)
    return u"The entry " + object.name + u" cannot be written.";
  // The compiled entry comes from the machine's own compile core, as an IDE that compiled the sample would
  // have it. Classes of other entries are not looked up: the sample is written one entry at a time.
  qxvm::SourceError error;
  if (qxvm::CompileSourceEntry(library, object.name, {}, &error) != 0)
    return u"The entry " + object.name + u" does not compile: line " + text::Format(u"%d", error.line) + u": " +
           error.message;
  // Empty means that the entry is both stored and compiled.
  return {};
}

// Makes one library from start to end: creates it, opens it, writes the entries and closes it
// again. No handle outlives the call; the pool belongs to the caller, who uses it for the next
// library too.
std::u16string WriteLibrary(ShrPool* pool, const std::u16string& path, const std::u16string& comment,
                            const std::vector<SampleObject>& objects) {
  // Creating gives a status and no handle, which is why the library is opened in a separate call
  // afterwards. A result other than 0 ends the function while there is still nothing to close.
  if (ShrLibraryCreate(pool, path.c_str(), comment.c_str()) != 0)
    return u"The library " + qxhost::ShownPath(path) + u" cannot be made.";
  // Read and write access are both asked for, as the entries are written through this handle and
  // the compile step works on it as well.
  HLIBRARY library = ShrLibraryOpen(pool, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  // A null handle returns here directly, since ShrLibraryClose must have an open library to close.
  if (!library) return u"The library " + qxhost::ShownPath(path) + u" cannot be opened.";
  std::u16string problem;
  // Entries are written in list order. An entry may mention one that comes later, as f_total does
  // with s_order, because compiling looks up no classes of other entries.
  for (const auto& object : objects) {
    problem = WriteSampleEntry(library, object);
    // Stops at the first failure, so the message names the entry that caused it and is not
    // replaced by a later one. The break, in place of a return, leads on to the close below.
    if (!problem.empty()) break;
  }
  // Reached after a break too, so the library is closed on success and on failure alike, and
  // before the caller destroys the pool it was opened in.
  ShrLibraryClose(library);
  return problem;
}

}  // namespace

// Writes the whole sample into one folder and returns an empty string, or a sentence that tells
// what went wrong. The order goes from the files that are named to the files that name them: four
// libraries, the assembly, then the target that lists them, the workspace that holds the target,
// and the project. Each step runs just when the ones before it succeeded, so a target or workspace
// file is not written for libraries that could not be made.
std::u16string WriteSampleWorkspace(const std::u16string& folderPath) {
  std::u16string folder = folderPath;
  // Makes sure that a file name can be appended directly: "C:\demo" becomes "C:\demo\", and then
  // "C:\demo\app.qxl". An empty path is left empty, since adding a backslash would turn it into
  // the root of the current drive.
  if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
  // Collects all names found, so the user learns in one message which files are in the way.
  std::u16string present;
  // These are the eight files written below. A file added to the sample has to be added here too,
  // or the promise in the message, that none of its files exists, no longer holds. The style and
  // assembly names come from the same constants as the writes, while the other five are spelled
  // out a second time further down.
  for (const char16_t* name : {u"sample.qxw", u"sample.gtp", u"app.qxt", u"app.qxl", u"shared.qxl", kTraditional.file,
                                kContemporary.file, kAssemblyFile}) {
    // The call succeeds for a directory as well as for a file, so either one under such a name
    // counts as present. The names are joined with ", " from the second on: "app.qxt, app.qxl".
    if (GetFileAttributesW((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES)
      present += (present.empty() ? u"" : u", ") + std::u16string(name);
  }
  // Returns before the folder or any file is made, so a refused call changes nothing on disk.
  if (!present.empty())
    return u"The folder " + qxhost::ShownPath(folderPath) + u" holds " + present +
           u" already; the sample is written only where none of its files exists.";
  // A folder that exists already is fine, as its content was checked above. CreateDirectoryW makes
  // the last level alone, so the parent folder must exist; otherwise the call ends here with the
  // message. GetLastError has to be asked right after the failed call, before another call can
  // change it.
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return u"The folder " + qxhost::ShownPath(folderPath) + u" cannot be made.";
  // One pool serves all four libraries. It has no early return between here and ShrHeapDestroy:
  // failures are kept in problem, and the later writes are skipped by testing it.
  ShrPool* pool = ShrHeapCreate(0);
  std::u16string problem = WriteLibrary(pool, folder + u"app.qxl", u"Sample application", ApplicationObjects());
  // The first message is kept: once problem is set, none of the following writes runs to overwrite
  // it.
  if (problem.empty())
    problem = WriteLibrary(pool, folder + u"shared.qxl", u"Objects the sample shares", [] {
      // The lambda is called on the spot and its result lives until WriteLibrary returns. It gives
      // the 7 shared objects followed by the 6 sales objects, 13 entries in one library.
      std::vector<SampleObject> objects = SharedObjects();
      // The loop keeps the returned list alive while it runs, and each object is moved out of it,
      // which avoids copying the source texts. The list is not used again.
      for (auto& object : SalesObjects()) objects.push_back(std::move(object));
      return objects;
    }());
  // Both style libraries are written, though the target below lists just the traditional one; the
  // other is there to be put in its place. The test inside the loop skips the second library when
  // the first one failed.
  for (const StyleLook* look : {&kTraditional, &kContemporary})
    if (problem.empty()) problem = WriteLibrary(pool, folder + look->file, look->comment, StyleObjects(*look));
  // Runs on success and on failure. WriteLibrary has closed each library it opened, so none is
  // still open in the pool at this point.
  ShrHeapDestroy(pool);
  // Needs no pool, as the assembly is a plain text file and not a library, and so comes after the
  // pool is gone.
  if (problem.empty()) problem = WriteAssembly(folder + kAssemblyFile);
  // The one exit for the failures gathered so far. Beyond it the libraries and the assembly exist,
  // and the files that refer to them can be written; those hold no resources here, so they return
  // directly when they fail.
  if (!problem.empty()) return problem;
  // The objects generated for an executable inherit from the style library in the list.
  qxhost::TargetDefinition target{folder + u"app.qxt", u"orvdemo", folder + u"app.qxl",
                                  {folder + u"app.qxl", folder + u"shared.qxl", folder + kTraditional.file},
                                  {folder + kAssemblyFile}};
  // The target names app.qxl twice, on its own and as the first of its libraries, and "orvdemo" is
  // the name of the application object inside it. These have to stay in step with
  // ApplicationObjects and with the names used in the writes above.
  if (!qxhost::WriteTargetFile(target)) return u"The target " + qxhost::ShownPath(target.path) + u" cannot be written.";
  // Takes the path from the target and does not build it again, so the workspace points at the
  // very file that was just written. The path is given twice, once in the list and once by itself.
  qxhost::WorkspaceDefinition workspace{folder + u"sample.qxw", {target.path}, target.path};
  if (!qxhost::WriteWorkspaceFile(workspace))
    return u"The workspace " + qxhost::ShownPath(workspace.path) + u" cannot be written.";
  // The same libraries as a Gridlet project, for the IDE's project mode.
  qxhost::ProjectDefinition project{folder + u"sample.gtp", {folder + u"app.qxl", folder + u"shared.qxl"}};
  // The project lists app.qxl and shared.qxl but neither the style library nor the assembly, which
  // the target has. It refers to the libraries directly and not through the target, so a library
  // added to the sample has to be entered in both.
  if (!qxhost::WriteProjectFile(project))
    return u"The project " + qxhost::ShownPath(project.path) + u" cannot be written.";
  // An empty string tells the caller that all eight files were written.
  return {};
}
