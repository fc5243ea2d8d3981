#include "numpy/npy_header.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "native/network.h"

namespace rlx::numpy {
namespace {

using native::ReadFailure;
using namespace std::literals;

// A plain C string is enough here because no accepted text holds a NUL byte.
struct AcceptedHeader {
  const char* text;
  NpyHeader header;
};

class AcceptedHeaderTest : public ::testing::TestWithParam<AcceptedHeader> {};

TEST_P(AcceptedHeaderTest, ParsesToItsHeader) {
  // Compares the three fields at once through NpyHeader's own ==.
  EXPECT_EQ(ParseNpyHeader(GetParam().text), GetParam().header);
}

// Between them the cases cover padding and a final newline, zero to four dimensions, either quote,
// keys in another order, no blanks at all, and tabs and line ends between tokens. The types '|O'
// and '<i8' and the four dimensions belong here because the parser judges form alone;
// ReadNpyPreamble is what refuses them. 18446744073709551615 is the largest dimension that fits in
// 64 bits.
INSTANTIATE_TEST_SUITE_P(
    AsNumPyAndPythonWriteThem, AcceptedHeaderTest,
    ::testing::Values(
        AcceptedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), }          \n", {"<f4", false, {2, 3}}},
        AcceptedHeader{"{'descr': '>f8', 'fortran_order': True, 'shape': (3,), }", {">f8", true, {3}}},
        AcceptedHeader{"{'descr': '<f2', 'fortran_order': False, 'shape': (), }", {"<f2", false, {}}},
        AcceptedHeader{"{\"shape\":(2,3,),\"fortran_order\":True,\"descr\":\"<f4\"}", {"<f4", true, {2, 3}}},
        AcceptedHeader{"\t{ 'descr' : '|O' ,\n 'fortran_order' : False , 'shape' : ( 0 , 18446744073709551615 ) }\r\n",
                       {"|O", false, {0, 18446744073709551615u}}},
        AcceptedHeader{"{'descr': '<i8', 'fortran_order': False, 'shape': (1, 2, 3, 4)}", {"<i8", false, {1, 2, 3, 4}}}));

struct RefusedHeader {
  // A view with its own length, so that a text can hold a NUL byte: the cases with \0 use the sv
  // suffix, without which the text would stop at that byte.
  std::string_view text;
  const char* message;
};

class RefusedHeaderTest : public ::testing::TestWithParam<RefusedHeader> {};

// An exception of another type is not caught here, and GoogleTest reports it as a failure.
TEST_P(RefusedHeaderTest, SaysWhatIsWrongAndWhere) {
  try {
    ParseNpyHeader(GetParam().text);
    // Reached when the parser accepts the text; without it such a case would pass unnoticed.
    FAIL() << "accepted " << GetParam().text;
  } catch (const ReadFailure& failure) {
    // Compares the whole message. A NUL in a key appears as the four characters \x00, so it does
    // not cut the comparison short.
    EXPECT_STREQ(failure.what(), GetParam().message);
  }
}

// Positions count from 0. In most cases the descr value opens at byte 10, the fortran_order value
// is at 34 and the shape's '(' at 50. The position is where parsing stopped, which can lie past
// the mistake: in '<f4, ' the missing quote lets the string run on to the quote at 16, so the
// error shows at 17. In 0x3 the 0 is read as a dimension and the x at 55 is refused, while 03 is
// reported at its first digit, 54.
INSTANTIATE_TEST_SUITE_P(
    NothingButTheLiteral, RefusedHeaderTest,
    ::testing::Values(
        RefusedHeader{"", "the header does not begin with '{', at byte 0 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), ",
                      "expected a quoted key or '}', at byte 58 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False}", "the key 'shape' is missing, at byte 40 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), 'extra': 1}",
                      "unknown key 'extra', at byte 58 of the header"},
        RefusedHeader{"{'descr': '<f4', 'a\x1b[2J\0': 1}"sv, "unknown key 'a\\x1b[2J\\x00', at byte 17 of the header"},
        RefusedHeader{"{'descr': '<f4', 'descr': '<f8', 'fortran_order': False, 'shape': ()}",
                      "the key 'descr' is given twice, at byte 17 of the header"},
        RefusedHeader{"{'descr': [('a', '<f4')], 'fortran_order': False, 'shape': ()}",
                      "'descr' is a list of fields (a structured array), at byte 10 of the header"},
        RefusedHeader{"{'descr': '<f\\x34', 'fortran_order': False, 'shape': ()}",
                      "a string holds an escape or a line end, at byte 13 of the header"},
        RefusedHeader{"{'descr': '<f4, 'fortran_order': False, 'shape': ()}",
                      "expected ',' or '}' after a value, at byte 17 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': 0, 'shape': ()}",
                      "'fortran_order' is neither True nor False, at byte 34 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': Trueish, 'shape': ()}",
                      "'fortran_order' is neither True nor False, at byte 34 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': (3)}",
                      "'shape' is a number in parentheses, not a tuple, at byte 53 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': [2, 3]}",
                      "'shape' is not a tuple, at byte 50 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': (2, -3)}",
                      "a dimension is not a decimal integer, at byte 54 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': (2, 0x3)}",
                      "expected ',' or ')' in 'shape', at byte 55 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': (2, 1_000)}",
                      "expected ',' or ')' in 'shape', at byte 55 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': (2, 03)}",
                      "a dimension has a leading zero, at byte 54 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3L)}",
                      "expected ',' or ')' in 'shape', at byte 55 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': (18446744073709551616,)}",
                      "a dimension is too large, at byte 70 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': (,)}",
                      "a dimension is not a decimal integer, at byte 51 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': __import__('os').system('ls')}",
                      "'shape' is not a tuple, at byte 50 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': ()} + {}",
                      "text after the closing '}', at byte 54 of the header"},
        RefusedHeader{"{'descr': '<f4' 'fortran_order': False, 'shape': ()}",
                      "expected ',' or '}' after a value, at byte 16 of the header"},
        RefusedHeader{"{'descr': '<f4', 'fortran_order': False, 'shape': ()\0}"sv,
                      "expected ',' or '}' after a value, at byte 52 of the header"}));

// The headers include the odd ones: a descr with a single quote, which forces double quotes, an
// empty descr, a shape of one dimension and a shape of none.
TEST(NpyHeaderTextTest, IsReadBackAsTheSameHeader) {
  for (const NpyHeader& header : {NpyHeader{"<f4", false, {2, 3}}, NpyHeader{"a'b", true, {7}}, NpyHeader{"", false, {}}}) {
    EXPECT_EQ(ParseNpyHeader(NpyHeaderText(header)), header) << NpyHeaderText(header);
  }
  // Pins the exact text, since the round trip would still pass if the blanks or the trailing comma
  // changed.
  EXPECT_EQ(NpyHeaderText({"<f4", false, {2, 3}}), "{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), }");
}

}  // namespace
}  // namespace rlx::numpy
