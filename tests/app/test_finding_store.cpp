// The window's store of findings: small records in memory, texts read back from a file.

#include "app/finding_store.h"
#include "check/check_run.h"
#include "check/inputs.h"
#include "tests/support/check_fixture.h"

#include <QByteArray>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rk {
namespace {

// The filler is i % 97 copies of the letter 'a' + i % 26; for example, i = 30 gives "30 W02 "
// followed by 30 'e'.
std::string Text(std::size_t i) {
    // Lengths that vary, so that every text starts somewhere else in the file.
    return std::to_string(i) + " W02 " + std::string(i % 97, static_cast<char>('a' + i % 26));
}

TEST(finding_store, reads_every_text_back_from_its_file) {
    FindingStore store;
    constexpr std::size_t kCount = 60'000;  // some megabytes: the texts go to the file
    const std::string longText(70'000, 'L');
    for (std::size_t i = 0; i < kCount; ++i) {
        // Index 777 gets a 70,000-character text, far longer than any other, so both the read-back
        // of one huge entry and LongestLine are tested.
        const std::string text = i == 777 ? longText : Text(i);
        Finding f;
        f.text = text;
        store.Add(f);
    }
    // Spilled tells that the texts went to the temporary file.
    EXPECT_TRUE(store.Spilled());
    ASSERT_EQ(store.Count(), kCount);
    for (std::size_t i : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{777}, kCount / 2, kCount - 1})
        EXPECT_EQ(store.Line(i), i == 777 ? longText : Text(i)) << i;
    // In order, as the error protocol reads them, and backwards, as a list scrolls.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < kCount; ++i) wrong += store.Line(i) != (i == 777 ? longText : Text(i));
    // `i-- > 0` runs from kCount - 1 down to 0 without the unsigned index wrapping.
    for (std::size_t i = kCount; i-- > 0;) wrong += store.Line(i) != (i == 777 ? longText : Text(i));
    EXPECT_EQ(wrong, 0u);
    // An index past the end reads back as an empty string rather than failing.
    EXPECT_EQ(store.Line(kCount), "");
    EXPECT_EQ(store.LongestLine(), longText.size());

    // After Clear the store starts again at index 0, and a new text reads back unchanged.
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    Finding again;
    again.text = "00001 00001 W02 wieder";
    store.Add(again);
    EXPECT_EQ(store.Line(0), "00001 00001 W02 wieder");
}

TEST(finding_store, keeps_the_texts_in_memory_when_no_temporary_file_can_be_made) {
    const QByteArray before = qgetenv("TMPDIR");
    const test::TempFile notAFolder("x");
    // TMPDIR points at an ordinary file, so no temporary file can be made in it.
    qputenv("TMPDIR", QByteArray::fromStdString(notAFolder.Path()));
    FindingStore store;
    // The variable is restored right after the store is built and before any Add, so the test
    // counts on the store trying to make its file while it is constructed. An unset TMPDIR is
    // unset again rather than set empty.
    before.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", before);
    EXPECT_FALSE(store.Spilled());
    for (std::size_t i = 0; i < 20'000; ++i) {
        const std::string text = Text(i);
        Finding f;
        f.text = text;
        store.Add(f);
    }
    std::size_t wrong = 0;
    // Without a file, all 20,000 texts must still read back in order.
    for (std::size_t i = 0; i < store.Count(); ++i) wrong += store.Line(i) != Text(i);
    EXPECT_EQ(wrong, 0u);
}

TEST(finding_store, keeps_place_and_kind_of_each_finding_and_counts_them) {
    FindingStore store;
    struct Case {
        const MessageDef* def;
        std::string text;
        bool error, warning;
    };
    // The third case has no definition, yet its text carries W14 and it counts as a warning; the
    // fourth has neither a definition nor a code, so it is neither kind.
    const Case cases[] = {
        {&msg::F03, "00003       F03 Satznummer: 00009 zur vorhergehenden Nr.: 2 falsch!", true, false},
        {&msg::W02, "00004 00001 W02 Satzart falsch: 07", false, true},
        {nullptr, "00005 00001 W14 eine Zeile ohne Regel", false, true},
        {nullptr, "keine Meldung", false, false},
    };
    std::uint64_t n = 0;
    for (const Case& c : cases) {
        Finding f;
        f.def = c.def;
        f.text = c.text;
        f.line = ++n;
        f.offset = n * 1000;
        f.record = static_cast<int>(n);
        f.column = static_cast<unsigned>(n + 15);
        f.length = 5;
        store.Add(f);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const FindingStore::Entry& e = store.At(i);
        EXPECT_EQ(e.Def(), cases[i].def);
        EXPECT_EQ(e.IsError(), cases[i].error);
        EXPECT_EQ(e.IsWarning(), cases[i].warning);
        EXPECT_EQ(e.line, i + 1);
        EXPECT_EQ(e.Offset(), (i + 1) * 1000);
        EXPECT_EQ(e.column, i + 16);
        EXPECT_EQ(e.length, 5);
        EXPECT_EQ(store.Line(i), cases[i].text);
    }
    std::string text;
    // The first text has blanks where the voucher stands, so its voucher is empty; the second has
    // "00001".
    EXPECT_EQ(store.At(0, text).voucher, "");  // the line shows blanks there
    EXPECT_EQ(store.At(1, text).voucher, "00001");
    // One error (F03) and two warnings (W02 and the W14 line without a definition).
    EXPECT_EQ(store.Errors(), 1u);
    EXPECT_EQ(store.Warnings(), 2u);
    // PerEntry counts by catalogue index; W02 occurs once.
    EXPECT_EQ(store.PerEntry()[static_cast<std::size_t>(CatalogueIndex(&msg::W02))], 1u);
    store.Clear();
    EXPECT_EQ(store.Errors() + store.Warnings() + store.PerEntry()[static_cast<std::size_t>(CatalogueIndex(&msg::W02))],
              0u);
}

// Hands every finding to two logs.
struct Both : MessageLog {
    MessageLog& a;
    MessageLog& b;
    Both(MessageLog& x, MessageLog& y) : a(x), b(y) {}
    // Each finding goes to `a` first, then to `b`.
    void Add(const Finding& f) override {
        a.Add(f);
        b.Add(f);
    }
    void Clear() override {
        a.Clear();
        b.Clear();
    }
};

// The run's findings are sent to both the FindingStore and a MessageStore, so every field read
// back from the store can be compared with the copy kept in memory.
TEST(finding_store, gives_back_every_finding_as_the_run_made_it) {
    FindingStore store;
    MessageStore memory;
    Both both(store, memory);
    CheckRun run;
    run.SetMessageLog(&both);
    run.m_strDatei = RK_EXAMPLES_DIR "/abrechnung_2011_3.txt";
    run.m_strHvNr = "123456";
    run.m_strQuartal = QuartalRunForm("201103");
    run.m_strFach = "AM";
    run.RunCheck();
    // The example billing file yields four findings.
    ASSERT_EQ(store.Count(), 4u);
    std::string text;
    for (std::size_t i = 0; i < memory.Count(); ++i) {
        const Finding want = memory.At(i);
        const Finding got = store.At(i, text);
        SCOPED_TRACE(std::string(want.text));
        EXPECT_EQ(got.def, want.def);
        EXPECT_EQ(got.field, want.field);
        EXPECT_EQ(got.line, want.line);
        EXPECT_EQ(got.offset, want.offset);
        EXPECT_EQ(got.record, want.record);
        EXPECT_EQ(got.voucher, want.voucher);
        EXPECT_EQ(got.column, want.column);
        EXPECT_EQ(got.length, want.length);
        EXPECT_EQ(got.value, want.value);
        EXPECT_EQ(got.text, want.text);
    }
}

}  // namespace
}  // namespace rk
