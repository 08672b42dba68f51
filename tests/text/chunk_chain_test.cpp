/*
 * Checks that a ChunkChain returns the nearest noted start strictly below an offset, or 0 when it
 * has none, separately for each document and for a limited number of documents.
 */
#include "reader/text/chunk_chain.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

TEST(ChunkChainTest, NearestKnownStartBelowAnOffset) {
  ChunkChain chain;
  const DocId a = docid_for(1, 530);
  // Out of order and with 8000 twice: neither may matter.
  for (std::int32_t s : {4000, 12000, 8000, 8000, 20000}) chain.note(a, s);
  struct Case {
    std::int32_t offset;
    std::int32_t start;
  };
  for (const Case c : {Case{1, 0}, Case{4000, 0}, Case{4001, 4000}, Case{9000, 8000}, Case{12000, 8000},
                       Case{16000, 12000}, Case{90000, 20000}}) {
    EXPECT_EQ(chain.start_before(a, c.offset), c.start) << c.offset;
  }
  EXPECT_EQ(chain.start_before(docid_for(1, 600), 90000), 0);
  chain.forget(a);
  EXPECT_EQ(chain.start_before(a, 90000), 0);
}

TEST(ChunkChainTest, RemembersOnlyTheDocumentsUsedLast) {
  ChunkChain chain;
  // Notes kDocuments + 1 documents, one more than fit.
  for (std::uint32_t d = 0; d <= ChunkChain::kDocuments; ++d) chain.note(docid_for(1, d + 1), 4000);
  EXPECT_EQ(chain.start_before(docid_for(1, 1), 5000), 0);  // the oldest was dropped
  for (std::uint32_t d = 1; d <= ChunkChain::kDocuments; ++d)
    EXPECT_EQ(chain.start_before(docid_for(1, d + 1), 5000), 4000) << d;
}

}  // namespace
}  // namespace lumo
