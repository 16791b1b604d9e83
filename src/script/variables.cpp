/*
 * Keeps the script's variables, value limits and arrays, and turns a written array reference into
 * an element. ReadArrayRef reads a reference at the cursor; its result goes to DeclareArray for a
 * declaration, or to the element functions, which rely on its bounds checks. A reference read
 * while readings are recorded is also compiled, and ElementOfSlow runs that form again without
 * reading the text. arraysVersion changes with the set of arrays, so an element address taken by
 * BindSimpleArray holds only while the version it noted is still the current one.
 */
#include "script/variables.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "script/context.h"
#include "script/error.h"
#include "script/args.h"
#include "script/fast_internal.h"

namespace mrv {

// lower and upper have no initialisers in the class, so they hold no usable values until this
// first reset.
VariableStore::VariableStore() { ResetLimits(); }

void VariableStore::ClearLocals() {
  // A border outside 0 .. kVariables is brought to the nearer end, so the loop clears none or all
  // of the variables and cannot run past the tables.
  int b = std::clamp(border, 0, limits::kVariables);
  for (int i = 0; i < b; ++i) {
    num[i] = 0;
    str[i].clear();
  }
}

void VariableStore::ResetLimits() {
  std::fill(std::begin(lower), std::end(lower), -1);
  std::fill(std::begin(upper), std::end(upper), -1);
  limited.clear();
  anyLimited = false;
}

// n indexes the tables unchecked, so it must already be a valid variable number. The variable's
// present value is not touched; it moves into the range at the next ApplyLimits. limited holds n
// once, however often its limits are set.
void VariableStore::SetLimit(int n, int32_t lo, int32_t hi) {
  lower[n] = lo;
  upper[n] = hi;
  auto it = std::find(limited.begin(), limited.end(), n);
  if (hi != -1 && it == limited.end()) limited.push_back(n);
  if (hi == -1 && it != limited.end()) limited.erase(it);
  anyLimited = !limited.empty();
}

// The lower limit has the last word: with limits 10 .. 5, a value of 7 drops to 5 and then rises
// to 10.
void VariableStore::ClampLimited() {
  for (int n : limited) {
    if (num[n] > upper[n]) num[n] = upper[n];
    if (num[n] < lower[n]) num[n] = lower[n];
  }
}

void VariableStore::ClearArrays() {
  arrays.clear();
  arrayIndex.clear();
  arrayElements = 0;
  // Element addresses bound before this point lead to freed memory; the new version marks them as
  // out of date.
  ++arraysVersion;
}

void VariableStore::ClearAliases() {
  numAliases.clear();
  strAliases.clear();
  numAliasIndex.clear();
  strAliasIndex.clear();
}

const ArrayEntry* VariableStore::FindArray(int32_t number) const {
  auto it = arrayIndex.find(number);
  return it == arrayIndex.end() ? nullptr : &arrays[static_cast<size_t>(it->second)];
}

// The pointer leads into the arrays vector, so the next DeclareArray or ClearArrays can leave it
// dangling.
ArrayEntry* VariableStore::FindArray(int32_t number) {
  auto it = arrayIndex.find(number);
  return it == arrayIndex.end() ? nullptr : &arrays[static_cast<size_t>(it->second)];
}

const NumericAlias* VariableStore::FindNumericAlias(std::string_view name) const {
  auto it = numAliasIndex.find(name);
  return it == numAliasIndex.end() ? nullptr : &numAliases[static_cast<size_t>(it->second)];
}

const StringAlias* VariableStore::FindStringAlias(std::string_view name) const {
  auto it = strAliasIndex.find(name);
  return it == strAliasIndex.end() ? nullptr : &strAliases[static_cast<size_t>(it->second)];
}

void VariableNumberError(Engine& e, int32_t n) {
  ErrorReport(e, "エラー", Format("変数番号%dは範囲外です（0～%d）。", n, limits::kVariables - 1));
}

// ---------------------------------------------------------------------------
// Array references
// ---------------------------------------------------------------------------

static void DimensionError(Engine& e) {
  ErrorReport(e, "エラー", Format("配列の次元は%d次元までです。", limits::kArrayDims));
}

static void IndexError(Engine& e) { ErrorReport(e, "エラー", "配列の添字指定が間違っています。"); }

// The checks of a reference read in full: the cursor is after its last "]".
static void CheckArrayRef(Engine& e, const ArrayRef& ref, const ArrayEntry* a, ArrayRefMode mode) {
  // A row reference leaves out the last index: for an array declared as [3][4], CheckRow wants one
  // index and Check two.
  int want = a ? a->dimensionCount - (mode == ArrayRefMode::CheckRow ? 1 : 0) : -1;
  if (!a || ref.count != want) IndexError(e);
  for (int d = 0; d < ref.count; ++d) {
    if (ref.index[d] < 0) IndexError(e);
    if (ref.index[d] > a->maxIndex[d])
      ErrorReport(e, "エラー",
                  Format("配列の添字が宣言された範囲を超えています（第%d次元 最大値%d 指定値%d）",
                         d + 1, a->maxIndex[d], ref.index[d]));
  }
}

ArrayRef ReadArrayRef(Engine& e, ArrayRefMode mode, ArrayCode* code) {
  ArrayRef ref;
  StatementCache& cache = e.cache;
  const int32_t numberAt = e.cursor;
  ref.number = ReadNumberTerm(e);
  SkipBlanks(e);
  // The readings the reference is made of, when they are kept.
  bool kept = code && cache.recording && (code->number = cache.TermAt(numberAt)) >= 0;
  std::vector<int32_t> indexPrograms;
  // Blanks are skipped before the first bracket and before each closing one, but not after a
  // closing one, so a blank there ends the reference.
  while (e.Cur() == '[') {
    ++e.cursor;
    const int32_t indexAt = e.cursor;
    int32_t v = ReadNumberExpr(e);
    if (kept) {
      const int32_t program = cache.ExprAt(indexAt);
      kept = program >= 0;
      indexPrograms.push_back(program);
    }
    SkipBlanks(e);
    if (e.Cur() != ']') ErrorReport(e, "エラー", "配列変数指定が間違っています。");
    ++e.cursor;
    // index has kArrayDims + 1 slots. One index too many is still stored, and the checks below
    // refuse it by its count; the next one has no slot and is refused here.
    if (ref.count == limits::kArrayDims + 1) {
      if (mode == ArrayRefMode::Declare) DimensionError(e);
      IndexError(e);
    }
    ref.index[ref.count++] = v;
  }
  // The indices of a declaration are the maxima themselves, so there is nothing to compare them
  // with; DeclareArray refuses negative ones.
  if (mode == ArrayRefMode::Declare) {
    if (ref.count > limits::kArrayDims) DimensionError(e);
    return ref;
  }
  CheckArrayRef(e, ref, e.vars.FindArray(ref.number), mode);
  if (kept) {
    code->fastNumber = FastNumber::Of(cache.programs[static_cast<size_t>(code->number)], code->number);
    for (size_t d = 0; d < indexPrograms.size() && d < 2; ++d)
      code->fastIndex[d] = FastNumber::Of(cache.programs[static_cast<size_t>(indexPrograms[d])], indexPrograms[d]);
    // Taken before the insert below, because this reference's programs start at the present end of
    // the shared list.
    code->indexBegin = static_cast<int32_t>(cache.indices.size());
    code->count = ref.count;
    code->end = e.cursor;
    auto fast = [&](int d) { return code->fastIndex[d].kind <= NumberProgram::Binary; };
    // The test on kind relies on the order of NumberProgram's values: the forms fast enough for a
    // simple reference must come no later than Binary.
    code->simple = (ref.count == 1 || ref.count == 2) && code->fastNumber.kind == NumberProgram::Constant &&
                   fast(0) && (ref.count == 1 || fast(1));
    cache.indices.insert(cache.indices.end(), indexPrograms.begin(), indexPrograms.end());
  } else if (code) {
    // The number may have been kept before an index could not be; -1 marks the whole reference as
    // not compiled.
    code->number = -1;
  }
  return ref;
}

bool detail::BindSimpleArray(Engine& e, ArrayCode& code) {
  VariableStore& v = e.vars;
  ArrayEntry* a = v.FindArray(code.fastNumber.fast.value);
  if (!a || a->dimensionCount != code.count) return false;
  code.elements = a->elements.data();
  // Unsigned, so that one comparison can refuse both a negative index and one that is too large.
  // For one dimension the second maximum is 0.
  code.maxIndex[0] = static_cast<uint32_t>(a->maxIndex[0]);
  code.maxIndex[1] = static_cast<uint32_t>(a->maxIndex[1]);
  code.version = v.arraysVersion;
  return true;
}

int32_t* detail::ElementOfSlow(Engine& e, ArrayCode& code) {
  StatementCache& cache = e.cache;
  // Only compiled forms run this, and never while accesses are traced.
  const int32_t number = RunFastForm(e, code.fastNumber);
  int32_t index[limits::kArrayDims + 1];
  const int32_t* programs = cache.indices.data() + code.indexBegin;
  for (int32_t d = 0; d < code.count; ++d)
    index[d] = d < 2 ? RunFastForm(e, code.fastIndex[d]) : RunNumberProgram(e, programs[d]);
  e.cursor = code.end;
  VariableStore& v = e.vars;
  ArrayEntry* a;
  // entry is where the array was found last time. It is only a guess, since arrays can be cleared
  // and declared again in another order, so the number is compared before it is used. A negative
  // entry turns huge in the cast and fails the size test.
  if (static_cast<size_t>(code.entry) < v.arrays.size() &&
      v.arrays[static_cast<size_t>(code.entry)].number == number) {
    a = &v.arrays[static_cast<size_t>(code.entry)];
  } else {
    a = v.FindArray(number);
    if (a) code.entry = static_cast<int32_t>(a - v.arrays.data());
  }
  bool fits = a && a->dimensionCount == code.count;
  int64_t off = 0;
  for (int32_t d = 0; fits && d < code.count; ++d) {
    // As unsigned, -1 becomes 4294967295 and fails the same test as an index above the maximum.
    fits = static_cast<uint32_t>(index[d]) <= static_cast<uint32_t>(a->maxIndex[d]);
    off = off * (a->maxIndex[d] + 1) + index[d];
  }
  if (!fits) [[unlikely]] {
    // The reading's checks give the report.
    ArrayRef ref;
    ref.number = number;
    ref.count = code.count;
    for (int32_t d = 0; d < code.count; ++d) ref.index[d] = index[d];
    CheckArrayRef(e, ref, a, ArrayRefMode::Check);
  }
  return &a->elements[static_cast<size_t>(off)];
}

// The row-major offset of the element; indices the reference does not name are 0.
static size_t Offset(const ArrayEntry& a, const ArrayRef& ref) {
  // With maxima 3 and 4, the element [2][1] is at 2 * 5 + 1 = 11.
  int64_t off = 0;
  for (int d = 0; d < a.dimensionCount; ++d)
    off = off * (a.maxIndex[d] + 1) + (d < ref.count ? ref.index[d] : 0);
  return static_cast<size_t>(off);
}

static ArrayEntry& DeclaredArray(Engine& e, int32_t number) {
  ArrayEntry* a = e.vars.FindArray(number);
  if (!a) ErrorReport(e, "エラー", "未宣言の配列変数を使いました。");
  return *a;
}

// Only an undeclared number is reported here; the indices are used as they are, so ref must have
// passed ReadArrayRef's checks.
int32_t GetElement(Engine& e, const ArrayRef& ref) {
  const ArrayEntry& a = DeclaredArray(e, ref.number);
  return a.elements[Offset(a, ref)];
}

void SetElement(Engine& e, const ArrayRef& ref, int32_t value) {
  ArrayEntry& a = DeclaredArray(e, ref.number);
  a.elements[Offset(a, ref)] = value;
}

void SetRow(Engine& e, const ArrayRef& ref, const std::vector<int32_t>& values) {
  ArrayEntry& a = DeclaredArray(e, ref.number);
  assert(a.dimensionCount == ref.count + 1);
  assert(values.size() == static_cast<size_t>(a.maxIndex[ref.count]) + 1);
  // The missing last index counts as 0, the start of the row: with maxima 3 and 4, row [2] fills
  // elements 10 to 14.
  size_t row = Offset(a, ref);
  std::copy(values.begin(), values.end(), a.elements.begin() + static_cast<std::ptrdiff_t>(row));
}

void DeclareArray(Engine& e, const ArrayRef& ref) {
  VariableStore& v = e.vars;
  if (v.FindArray(ref.number)) ErrorReport(e, "エラー", "配列変数の二重宣言です。");
  if (static_cast<int>(v.arrays.size()) >= limits::kArrays)
    ErrorReport(e, "エラー", Format("配列変数が多すぎます（最大%d個）。", limits::kArrays));
  ArrayEntry a;
  a.number = ref.number;
  a.dimensionCount = ref.count;
  int64_t count = 1;
  for (int d = 0; d < ref.count; ++d) {
    if (ref.index[d] < 0) IndexError(e);
    a.maxIndex[d] = ref.index[d];
    count *= static_cast<int64_t>(ref.index[d]) + 1;
    // Maxima 3 and 4 make 4 * 5 = 20 elements. Testing after each dimension refuses a large
    // product before it can overflow 64 bits, and before the store has been changed.
    if (count > limits::kArrayElements - v.arrayElements) ErrorReport(e, "エラー", "配列変数が大きすぎます。");
  }
  a.elementCount = count;
  a.elements.assign(static_cast<size_t>(count), 0);
  v.arrayElements += count;
  // The new entry's position is the size before push_back, so the index is filled first.
  v.arrayIndex.emplace(a.number, static_cast<int>(v.arrays.size()));
  v.arrays.push_back(std::move(a));
  ++v.arraysVersion;
}

}  // namespace mrv
