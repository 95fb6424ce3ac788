// variant.cpp - VARIANT: clearing, copying and the conversions among numbers, booleans and BSTR.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "win/ole.h"
#include "win/text.h"

namespace {

// Clears, copies and converts VARIANT values, with a double as the common form between types.
// VariantChangeType gives each real change of type to Convert, which reads the source through
// NumberOf or ParseNumber and stores it through Narrow, by plain assignment, or as text from
// TextOf. New content is complete before the destination is cleared, so a failed copy or
// conversion leaves the destination as it was. A variant owns its string or interface pointer
// unless VT_BYREF is set, and VariantClear and VariantCopy both depend on that.
bool IsInteger(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT: case VT_UINT:
    case VT_I8: case VT_UI8: case VT_BOOL: case VT_ERROR:
      return true;
    default:
      return false;
  }
}

// Every number the variant can hold, as a double (exact for the integer kinds up to 2^53).
bool NumberOf(const VARIANT& v, double& out) {
  switch (v.vt) {
    case VT_EMPTY: out = 0; return true;
    case VT_I1: out = v.cVal; return true;
    case VT_UI1: out = v.bVal; return true;
    case VT_I2: out = v.iVal; return true;
    case VT_UI2: out = v.uiVal; return true;
    case VT_I4: case VT_INT: case VT_ERROR: out = v.lVal; return true;
    case VT_UI4: case VT_UINT: out = v.ulVal; return true;
    case VT_I8: out = static_cast<double>(v.llVal); return true;
    case VT_UI8: out = static_cast<double>(v.ullVal); return true;
    case VT_R4: out = v.fltVal; return true;
    case VT_R8: case VT_DATE: out = v.dblVal; return true;
    // Any nonzero boolVal counts as -1, the value of VARIANT_TRUE.
    case VT_BOOL: out = v.boolVal ? -1 : 0; return true;
    default: return false;
  }
}

HRESULT ParseNumber(BSTR text, double& out) {
  std::u16string_view view = text::View(text);
  while (!view.empty() && view.front() == u' ') view.remove_prefix(1);
  while (!view.empty() && view.back() == u' ') view.remove_suffix(1);
  if (view.empty()) return DISP_E_TYPEMISMATCH;
  std::string narrow = text::ToUtf8(view);
  char* end = nullptr;
  // strtod sets errno on a range error but does not reset it, so an old ERANGE would be taken for
  // its own.
  errno = 0;
  double value = std::strtod(narrow.c_str(), &end);
  // The whole text has to be a number: for "12abc" strtod stops after the 2, and the text is
  // refused.
  if (end != narrow.c_str() + narrow.size()) return DISP_E_TYPEMISMATCH;
  if (errno == ERANGE) return DISP_E_OVERFLOW;
  out = value;
  return S_OK;
}

template <typename T>
HRESULT Narrow(double value, T& out) {
  double rounded = std::nearbyint(value);  // banker's rounding, as the conversions of Windows do
  // The range is tested after rounding: for a BYTE, 2.5 becomes 2 and 3.5 becomes 4, but 255.5
  // becomes 256 and is refused.
  if (rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<T>::max()))
    return DISP_E_OVERFLOW;
  out = static_cast<T>(rounded);
  return S_OK;
}

std::u16string TextOf(const VARIANT& v, double number, USHORT flags) {
  if (v.vt == VT_BOOL)
    return (flags & VARIANT_ALPHABOOL) ? (v.boolVal ? u"True" : u"False") : (v.boolVal ? u"-1" : u"0");
  if (IsInteger(v.vt) || v.vt == VT_EMPTY) {
    // Printed from ullVal itself, because number is exact only up to 2^53.
    if (v.vt == VT_UI8) return text::FromUtf8(std::to_string(v.ullVal));
    return text::FromUtf8(std::to_string(static_cast<long long>(number)));
  }
  char buffer[64];
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
  std::snprintf(buffer, sizeof(buffer), "%.15g", number);
  return text::FromUtf8(buffer);
}

HRESULT Convert(VARIANT& result, const VARIANT& src, USHORT flags, VARTYPE vt) {
  if (vt == VT_BSTR) {
    double number = 0;
    if (!NumberOf(src, number)) return DISP_E_TYPEMISMATCH;
    std::u16string textForm = TextOf(src, number, flags);
    result.bstrVal = SysAllocStringLen(textForm.data(), static_cast<UINT>(textForm.size()));
    if (!result.bstrVal) return E_OUTOFMEMORY;
    result.vt = VT_BSTR;
    return S_OK;
  }
  double number = 0;
  if (src.vt == VT_BSTR) {
    std::u16string_view view = text::View(src.bstrVal);
    // The words count only when a boolean is asked for. Other text goes through ParseNumber, so
    // "0" becomes false and "5" true.
    if (vt == VT_BOOL && (text::EqualNoCase(view, u"True") || text::EqualNoCase(view, u"False"))) {
      result.vt = VT_BOOL;
      result.boolVal = text::EqualNoCase(view, u"True") ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    if (HRESULT hr = ParseNumber(src.bstrVal, number); FAILED(hr)) return hr;
  } else if (!NumberOf(src, number)) {
    return DISP_E_TYPEMISMATCH;
  }
  HRESULT hr = S_OK;
  switch (vt) {
    case VT_EMPTY: break;
    case VT_BOOL: result.boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_I1: hr = Narrow(number, result.cVal); break;
    case VT_UI1: hr = Narrow(number, result.bVal); break;
    case VT_I2: hr = Narrow(number, result.iVal); break;
    case VT_UI2: hr = Narrow(number, result.uiVal); break;
    case VT_I4: case VT_INT: hr = Narrow(number, result.lVal); break;
    case VT_UI4: case VT_UINT: hr = Narrow(number, result.ulVal); break;
    case VT_I8: hr = Narrow(number, result.llVal); break;
    case VT_UI8: hr = Narrow(number, result.ullVal); break;
    case VT_R4: result.fltVal = static_cast<FLOAT>(number); break;
    case VT_R8: case VT_DATE: result.dblVal = number; break;
    default: return DISP_E_BADVARTYPE;
  }
  // The type is set only on success. After a failure result is still VT_EMPTY and owns nothing, so
  // VariantChangeType can simply drop it.
  if (SUCCEEDED(hr)) result.vt = vt;
  return hr;
}

}  // namespace

WINBASEAPI void WINAPI VariantInit(VARIANTARG* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

WINBASEAPI HRESULT WINAPI VariantClear(VARIANTARG* v) {
  if (!v) return E_INVALIDARG;
  // A by-reference variant points at storage it does not own, so it is reset without freeing
  // anything.
  if (!(v->vt & VT_BYREF)) {
    switch (v->vt) {
      case VT_BSTR: SysFreeString(v->bstrVal); break;
      case VT_UNKNOWN: if (v->punkVal) v->punkVal->Release(); break;
      case VT_DISPATCH: if (v->pdispVal) v->pdispVal->Release(); break;
      default: break;
    }
  }
  // With the type back at VT_EMPTY, a second VariantClear releases nothing twice.
  VariantInit(v);
  return S_OK;
}

WINBASEAPI HRESULT WINAPI VariantCopy(VARIANTARG* dst, const VARIANTARG* src) {
  if (!dst || !src) return E_INVALIDARG;
  if (dst == src) return S_OK;
  VARIANT copy = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt == VT_BSTR && src->bstrVal) {
      // Copying by byte length keeps embedded nulls and odd lengths.
      copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src->bstrVal), SysStringByteLen(src->bstrVal));
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    }
    if (src->vt == VT_UNKNOWN && src->punkVal) src->punkVal->AddRef();
    if (src->vt == VT_DISPATCH && src->pdispVal) src->pdispVal->AddRef();
  }
  // dst is cleared only once the new string or reference is held. If both variants share one
  // object, its count cannot reach zero in between.
  VariantClear(dst);
  *dst = copy;
  return S_OK;
}

WINBASEAPI HRESULT WINAPI VariantChangeType(VARIANTARG* dst, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
  if (!dst || !src) return E_INVALIDARG;
  // An equal type skips Convert, so kinds that it cannot convert, such as VT_DISPATCH, can still
  // be copied.
  if (src->vt == vt) return VariantCopy(dst, src);
  // The result is built apart, so that dst may be src and a failure leaves dst as it was.
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = Convert(result, *src, flags, vt);
  if (FAILED(hr)) return hr;
  VariantClear(dst);
  *dst = result;
  return S_OK;
}
