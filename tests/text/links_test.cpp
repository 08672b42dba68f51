/*
 * Follows links from a set-up document through golink and key_link, and checks the outcome by
 * fatal codes, by the message on screen row 24, by bells and by the keys left unread. Document
 * links point to a target that cannot be set up, so "Can't get document." is the sign that a label
 * was matched and followed. Each test must set up its document before using the links.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/text/text_fixture.h"

namespace lumo::testing {
namespace {

class LinksTest : public TextTest {
 protected:
  // The link record sits between the document record and the text record of an in-memory document;
  // count is passed on, so a test can make it disagree with the entries.
  void with_links(const std::vector<std::string>& entries, int count = -1) {
    set_up(memory(record_document(doc_record('M') + link_record(entries, count) + text_record(), "text\n")));
  }
  std::string message() { return t.pc.row_trimmed(24); }
  bool message_has(const std::string& text) { return message().find(text) != std::string::npos; }
};

// A target of volume 1 that no configuration has: it cannot be set up.
constexpr std::uint32_t kNowhere = 100;

TEST_F(LinksTest, GolinkInADocumentWithoutLinks) {
  set_up(plain("p.txt", "no links\n"));
  EXPECT_EQ(fatal_code_of(t, [&] { t.reader.links.golink("A"); }), "do529");
}

TEST_F(LinksTest, FunctionNumberOtherThanOneOrTwo) {
  // The low half FFFD is function number 3, which ends in a fatal error rather than a message.
  with_links({link_entry('A', 0, 0xFFFF, 0xFFFFFFFD)});
  EXPECT_EQ(fatal_code_of(t, [&] { t.reader.links.golink("A"); }), "do516");
}

TEST_F(LinksTest, GolinkWithALabelNotInTheTable) {
  with_links({link_entry('A', 0, 1, kNowhere)});
  EXPECT_EQ(fatal_code_of(t, [&] { t.reader.links.golink("B"); }), "do533");
}

TEST_F(LinksTest, DocumentThatCannotBeSetUpIsReported) {
  with_links({link_entry('A', 0, 1, kNowhere), link_entry('P', 0, 0xFFFF, 0xFFFFFFFE)});
  // The function link goes first because the message row would otherwise still hold the text left
  // by the failed document link.
  t.reader.links.golink("P");  // a function: nothing to report
  EXPECT_FALSE(message_has("Can't get document."));
  t.reader.links.golink("a");
  EXPECT_TRUE(message_has("Can't get document."));
}

TEST_F(LinksTest, RunFunctionTellsFunctionTargetsApart) {
  with_links({link_entry('A', 0, 1, kNowhere)});
  const std::string doc_target = be16(1) + be32(kNowhere);
  const std::string previous = be16(0xFFFF) + be32(0xFFFFFFFE);
  // The result tells whether the target was a function: 0 for a volume and offset, 1 for volume
  // FFFF.
  EXPECT_EQ(t.reader.links.run_function(reinterpret_cast<const std::uint8_t*>(doc_target.data())), 0);
  EXPECT_EQ(t.reader.links.run_function(reinterpret_cast<const std::uint8_t*>(previous.data())), 1);
}

TEST_F(LinksTest, KeyLinks) {
  with_links({link_entry(2, 0x3B, 1, kNowhere), link_entry('A', 0, 1, kNowhere)});
  EXPECT_EQ(doc().is_key_link("\x02\x3B"), 1);
  EXPECT_EQ(doc().is_key_link("\x02\x3C"), 0);
  // Setting up a document without links must also drop the earlier table, or the F1 label would
  // still be found.
  set_up(plain("p.txt", "no links\n"));
  EXPECT_EQ(doc().is_key_link("\x02\x3B"), 0);
}

TEST_F(LinksTest, TypedLabelFollowsTheFirstEntryInTableOrder) {
  // A before AB: a follows A at once, no second key is read.
  with_links({link_entry('A', 0, 1, kNowhere), link_entry('A', 'B', 1, kNowhere)});
  // The waiting x proves the point: if key_link read a second key, none would be left.
  t.pc.push_keys({'x'});
  t.reader.links.key_link('a');
  EXPECT_EQ(t.pc.keys_left(), 1u);
  EXPECT_TRUE(message_has("Can't get document."));
}

TEST_F(LinksTest, TypedLabelWaitsForTheSecondCharacter) {
  struct Case {
    KeyCode second;
    std::string reply;
  };
  for (const Case& c :
       {Case{'b', "Can't get document."}, Case{'B', "Can't get document."}, Case{'c', "Valid links are:  AB A"}}) {
    // With AB ahead of A, a typed A first meets a two-character label, so a second key is needed:
    // b or B completes AB, while c fits nothing and brings the legend and one bell.
    with_links({link_entry('A', 'B', 1, kNowhere), link_entry('A', 0, 1, kNowhere)});
    // Clears the row, since the reply of the case before would satisfy the next check.
    t.reader.screen.show_message("");
    t.pc.push_burst({c.second, 'q', 'q'});  // keys typed ahead are dropped
    // The bell count runs on across the cases, so only the difference is compared.
    const int bells = t.pc.bells();
    t.reader.links.key_link('A');
    EXPECT_EQ(t.pc.keys_left(), 0u);
    EXPECT_TRUE(message_has(c.reply)) << message();
    EXPECT_EQ(t.pc.bells() - bells, c.second == 'c' ? 1 : 0);
  }
}

TEST_F(LinksTest, NothingMatchesGivesTheLegendOrInvalidSelection) {
  with_links({link_entry(1, 27, 1, kNowhere), link_entry(2, 0x3B, 1, kNowhere)});
  t.reader.links.key_link('X');
  EXPECT_TRUE(message_has("Valid links are:  <Esc> <F1>")) << message();
  // The count is a running total that setting up another document does not reset, hence 1, 2 and 3
  // over the three parts.
  EXPECT_EQ(t.pc.bells(), 1);

  with_links({link_entry('A', 0, 1, kNowhere)}, 0);  // entries, but a count of 0: no legend
  t.reader.links.key_link('X');
  EXPECT_TRUE(message_has("Invalid selection."));
  EXPECT_EQ(t.pc.bells(), 2);

  set_up(plain("p.txt", "no links\n"));
  t.reader.links.key_link('A');
  EXPECT_TRUE(message_has("Invalid selection."));
  EXPECT_EQ(t.pc.bells(), 3);
}

}  // namespace
}  // namespace lumo::testing
