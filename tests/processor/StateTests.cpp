#include "tests/processor/ProcessorFixture.h"
#include "processor/StateXmlReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include "tests/support/StateBlob.h"

using namespace tevr;

namespace
{
    juce::MemoryBlock saveState (TEVRAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    juce::String xmlText (const juce::MemoryBlock& blob)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
    }

    void restore (TEVRAudioProcessor& processor, const juce::MemoryBlock& blob)
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    // A save holds all thirteen parameters, each with a finite value.
    void expectEveryParameterSaved (const juce::MemoryBlock& saved)
    {
        const auto xml = juce::parseXML (xmlText (saved));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getNumChildElements(), 13);

        for (auto* child : xml->getChildIterator())
            EXPECT_TRUE (std::isfinite (child->getDoubleAttribute ("value", std::nan ("")))) << child->toString();
    }

    // Every parameter away from its default, within its range.
    const std::pair<const char*, float> changedValues[] = {
        {"gain", 7.4f},     {"mode", 2.0f},     {"bass", 1.5f},       {"mid", 9.0f},    {"treble", 3.3f},
        {"presence", 6.6f}, {"bright", 1.0f},   {"tsXgain", 4.56f},   {"master", 2.2f}, {"outVol", -7.5f},
        {"hq", 1.0f},       {"renderHQ", 1.0f}, {"legacyTone", 1.0f},
    };
} // namespace

TEST (State, NewInstanceBlobLayout)
{
    ProcessorFixture f;
    const auto blob = saveState (f.processor);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());

    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = xmlText (blob);
    EXPECT_TRUE (
        text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters uiWidth=\"775\" uiHeight=\"500\">"))
        << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.endsWith ("</Parameters>"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    const juce::StringArray expectedOrder{"bass", "bright", "gain",     "hq",       "legacyTone", "master", "mid",
                                          "mode", "outVol", "presence", "renderHQ", "treble",     "tsXgain"};
    ASSERT_EQ (xml->getNumChildElements(), expectedOrder.size());

    for (int i = 0; i < expectedOrder.size(); ++i)
    {
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getStringAttribute ("id"), expectedOrder[i]);
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), f.raw (expectedOrder[i].toRawUTF8()));
        EXPECT_TRUE (text.contains ("<PARAM id=\"" + expectedOrder[i] + "\" value=\"")) << "empty-element form";
    }
}

TEST (State, RoundTripRestoresEveryParameterAndTheSize)
{
    ProcessorFixture f;

    for (const auto& [id, value] : changedValues)
        f.setRaw (id, value);
    f.processor.setEditorSize ({1000, 645});
    const auto saved = saveState (f.processor);

    for (auto* id : ParameterIDs::all)
        f.setRaw (id, f.parameter (id).convertFrom0to1 (f.parameter (id).getDefaultValue()));
    f.processor.setEditorSize ({600, 387});

    restore (f.processor, saved);

    for (const auto& [id, value] : changedValues)
        EXPECT_NEAR (f.raw (id), value, 1.0e-5f) << id;
    EXPECT_EQ (f.processor.getEditorSize().width, 1000);
    EXPECT_EQ (f.processor.getEditorSize().height, 645);

    // A second instance restores the same state byte for byte.
    TEVRAudioProcessor other;
    restore (other, saved);
    EXPECT_EQ (saveState (other), saved);
}

TEST (State, DamagedBlobsChangeNothing)
{
    ProcessorFixture f;
    f.setRaw ("gain", 6.0f);
    f.processor.setEditorSize ({900, 581});
    const auto before = saveState (f.processor);

    const auto valid = TestStateBlob::fromXml (
        "<Parameters uiWidth=\"1200\" uiHeight=\"774\"><PARAM id=\"gain\" value=\"9\"/></Parameters>");
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = valid;
    juce::ByteOrder::littleEndianInt (zeroLength.getData());
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;
    auto negativeLength = valid;
    static_cast<juce::uint32*> (negativeLength.getData())[1] = 0x80000000u;

    const juce::MemoryBlock cases[] = {
        {},
        juce::MemoryBlock (valid.getData(), 8),
        wrongMagic,
        zeroLength,
        negativeLength,
        TestStateBlob::fromXml ("<Parameters uiWidth=\"1200\"><PARAM id=\"gain\" value=\"9\"/>"),
        TestStateBlob::fromXml ("not xml at all"),
        // An attribute twice in one element is not well-formed, though the parser takes it.
        TestStateBlob::fromXml (
            "<Parameters uiWidth=\"1200\"><PARAM id=\"mode\" value=\"1\" id=\"gain\" value=\"9\"/></Parameters>"),
    };

    for (const auto& blob : cases)
    {
        restore (f.processor, blob);
        EXPECT_EQ (saveState (f.processor), before);
    }

    f.processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (saveState (f.processor), before);
}

TEST (State, RestoreRules)
{
    ProcessorFixture f;

    // Length larger than the bytes present: the text runs to the end of the data.
    auto longLength = TestStateBlob::fromXml (
        "<Parameters uiWidth=\"800\"><PARAM id=\"bass\" value=\"15\"/><PARAM id=\"mode\" value=\"1.7\"/></Parameters>");
    static_cast<juce::uint32*> (longLength.getData())[1] += 1000;
    restore (f.processor, longLength);
    EXPECT_EQ (f.raw ("bass"), 10.0f) << "clamped";
    EXPECT_EQ (f.raw ("mode"), 2.0f) << "rounded to the nearest choice";
    EXPECT_EQ (f.processor.getEditorSize().width, 800);
    EXPECT_EQ (f.processor.getEditorSize().height, 500) << "a missing uiHeight keeps the height";

    // Lower-case root: accepted like the real one.
    restore (f.processor, TestStateBlob::fromXml (
                              "<parameters uiHeight=\"700.9\"><PARAM id=\"gain\" value=\"8.04\"/></parameters>"));
    EXPECT_NEAR (f.raw ("gain"), 8.0f, 1.0e-6f);
    EXPECT_EQ (f.processor.getEditorSize().height, 700);

    // Foreign root: only the size.
    restore (f.processor,
             TestStateBlob::fromXml (
                 "<SomethingElse uiWidth=\"900\" uiHeight=\"600\"><PARAM id=\"gain\" value=\"2\"/></SomethingElse>"));
    EXPECT_NEAR (f.raw ("gain"), 8.0f, 1.0e-6f);
    EXPECT_EQ (f.processor.getEditorSize().width, 900);
    EXPECT_EQ (f.processor.getEditorSize().height, 600);

    // A child without "value" restores the default; sizes without digits read as 0.
    restore (f.processor, TestStateBlob::fromXml ("<Parameters uiWidth=\"wide\"><PARAM id=\"gain\"/></Parameters>"));
    EXPECT_EQ (f.raw ("gain"), 3.0f);
    EXPECT_EQ (f.processor.getEditorSize().width, 0);
}

TEST (State, MissingParameterKeepsItsValueThroughLaterSaves)
{
    ProcessorFixture f;
    f.setRaw ("legacyTone", 1.0f);

    restore (f.processor,
             TestStateBlob::fromXml (
                 "<Parameters><PARAM id=\"gain\" value=\"4\"/><PARAM id=\"bass\" value=\"2\"/></Parameters>"));
    EXPECT_EQ (f.raw ("legacyTone"), 1.0f);
    EXPECT_EQ (f.raw ("gain"), 4.0f);

    const auto saved = saveState (f.processor);
    expectEveryParameterSaved (saved);

    TEVRAudioProcessor fresh;
    restore (fresh, saved);
    EXPECT_EQ (fresh.parameterState.getRawParameterValue ("legacyTone")->load(), 1.0f);
    EXPECT_EQ (fresh.parameterState.getRawParameterValue ("gain")->load(), 4.0f);
}

TEST (State, ExtraAttributesAndUnknownChildrenSurviveTwoSaves)
{
    ProcessorFixture f;
    restore (f.processor, TestStateBlob::fromXml (
                              "<Parameters colour=\"red\" uiWidth=\"1\" uiHeight=\"2\">"
                              "<PARAM id=\"futureKnob\" value=\"3\"/><PARAM id=\"gain\" value=\"5\"/></Parameters>"));
    f.processor.setEditorSize ({1100, 710});

    saveState (f.processor);
    const auto text = xmlText (saveState (f.processor));
    EXPECT_TRUE (text.contains ("<Parameters colour=\"red\" uiWidth=\"1100\" uiHeight=\"710\">")) << text;
    EXPECT_EQ (text.indexOf ("uiWidth"), text.lastIndexOf ("uiWidth")) << "written once";
    EXPECT_EQ (text.indexOf ("uiHeight"), text.lastIndexOf ("uiHeight")) << "written once";
    EXPECT_TRUE (text.contains ("<PARAM id=\"futureKnob\" value=\"3\"/>")) << text;
}

TEST (State, NonFiniteOrNonNumericValuesCountAsMissing)
{
    // Each is treated like an absent PARAM: the parameter keeps its value, and the next save writes it.
    const char* const notNumbers[] = {"nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "", "  ", "abc", "-"};

    for (auto* value : notNumbers)
    {
        SCOPED_TRACE (std::string ("value=\"") + value + "\"");
        ProcessorFixture f;
        f.setRaw ("gain", 6.0f);
        f.setRaw ("master", 2.0f);

        restore (f.processor,
                 TestStateBlob::fromXml (juce::String ("<Parameters><PARAM id=\"gain\" value=\"") + value +
                                         "\"/><PARAM id=\"bass\" value=\"2\"/><PARAM id=\"master\" value=\"" + value +
                                         "\"/></Parameters>"));
        EXPECT_EQ (f.raw ("gain"), 6.0f);
        EXPECT_EQ (f.raw ("master"), 2.0f);
        EXPECT_EQ (f.raw ("bass"), 2.0f);

        const auto saved = saveState (f.processor);
        expectEveryParameterSaved (saved);

        TEVRAudioProcessor fresh;
        restore (fresh, saved);
        EXPECT_EQ (fresh.parameterState.getRawParameterValue ("gain")->load(), 6.0f);
        EXPECT_EQ (fresh.parameterState.getRawParameterValue ("master")->load(), 2.0f);
    }

    // A later child for the same parameter still wins over a damaged one, as if the damaged one were absent.
    ProcessorFixture f;
    restore (f.processor, TestStateBlob::fromXml ("<Parameters><PARAM id=\"gain\" value=\"7\"/>"
                                                  "<PARAM id=\"gain\" value=\"nan\"/></Parameters>"));
    EXPECT_EQ (f.raw ("gain"), 7.0f);
}

TEST (State, NumericValuesKeepTheirReading)
{
    // Numbers, with what the reader has always tolerated around them: clamped, snapped, trailing text ignored.
    const struct
    {
        const char* id;
        const char* value;
        float expected;
    } cases[] = {
        {"gain", "5abc", 5.0f},   {"gain", " 7", 7.0f},    {"outVol", "-.5", -0.5f}, {"outVol", "+3", 3.0f},
        {"bass", "1e300", 10.0f}, {"bass", "-1e30", 0.0f}, {"mode", "1.7", 2.0f},    {"treble", "4e0", 4.0f},
    };

    for (const auto& c : cases)
    {
        ProcessorFixture f;
        restore (f.processor, TestStateBlob::fromXml (juce::String ("<Parameters><PARAM id=\"") + c.id + "\" value=\"" +
                                                      c.value + "\"/></Parameters>"));
        EXPECT_NEAR (f.raw (c.id), c.expected, 1.0e-6f) << c.id << "=" << c.value;
    }
}

namespace
{
    juce::String nested (int levels)
    {
        return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    }

    juce::String attributes (int count)
    {
        juce::String text;
        for (int i = 0; i < count; ++i)
            text << " a" << i << "=\"" << i << "\"";
        return text;
    }

    // A state around extra content inside the root, which sits at level 1.
    juce::String stateWith (const juce::String& content)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters uiWidth=\"1234\"><PARAM id=\"gain\" "
               "value=\"9\"/>" +
               content + "</Parameters>";
    }
} // namespace

TEST (State, NumbersPastWhatJuceReadsSafelyAreNotMisread)
{
    // An exponent of more than nine digits would overflow JUCE's reading: such a value counts as
    // missing. Nine digits still read (as infinity, so missing too, or as zero).
    const struct
    {
        const char* value;
        float expected;
    } cases[] = {
        {"7.4e600095367432", 6.0f}, {"1e-0000000000001", 1.0f}, {"5e-999999999", 1.0f}, {"5e-9999999999", 6.0f}};

    for (const auto& c : cases)
    {
        ProcessorFixture f;
        f.setRaw ("gain", 6.0f);
        restore (f.processor, TestStateBlob::fromXml (juce::String ("<Parameters><PARAM id=\"gain\" value=\"") +
                                                      c.value + "\"/></Parameters>"));
        EXPECT_EQ (f.raw ("gain"), c.expected) << c.value;
    }

    // Sizes wrap past 32 bits, as they always did.
    ProcessorFixture f;
    restore (f.processor,
             TestStateBlob::fromXml ("<Parameters uiWidth=\"-2147483648\" uiHeight=\" 4294967297x\"></Parameters>"));
    EXPECT_EQ (f.processor.getEditorSize().width, std::numeric_limits<int>::min());
    EXPECT_EQ (f.processor.getEditorSize().height, 1);
}

TEST (State, DamagedTextChangesNothing)
{
    const auto deepAndEmpty = [] (int levels) { return nested (levels - 1).replace ("<a></a>", "<a><b/></a>"); };
    const auto utf8 = [] (const char* bytes) { return juce::String::fromUTF8 (bytes); };

    // Where a verdict differs from the build that read states with JUCE's lenient parser, the
    // comment says so: hand-edited or damaged text only, never what a host or our tools wrote.
    const struct
    {
        const char* what;
        juce::String xml;
        bool accepted;
    } cases[] = {
        {"the real state", stateWith ({}), true},
        {"32 levels", stateWith (nested (31)), true},
        {"33 levels", stateWith (nested (32)), false},
        {"32 levels, innermost empty", stateWith (deepAndEmpty (31)), true},
        {"33 levels, innermost empty", stateWith (deepAndEmpty (32)), false},
        {"30000 levels", stateWith (nested (30000)), false},
        {"deep but unclosed", "<Parameters>" + nested (100).substring (0, 300), false},
        {"siblings are not nesting", stateWith (juce::String::repeatedString (nested (1), 500)), true},
        {"markup inside a comment", stateWith ("<!--" + nested (100) + "-->"), true},
        {"markup inside CDATA", stateWith ("<![CDATA[" + nested (100) + "]]>"), true},
        {"'/>' in a value does not end the tag", stateWith ("<x v=\"a/>b\">" + nested (31) + "</x>"), false},
        {"an attribute named twice", stateWith ("<x v=\"1\" w=\"2\" v=\"3\"/>"), false},
        {"256 attributes in one element", stateWith ("<x" + attributes (256) + "/>"), true},
        {"257 attributes in an empty element", stateWith ("<x" + attributes (257) + "/>"), false},
        {"257 attributes in the root", "<Parameters" + attributes (257) + "></Parameters>", false},
        {"entities declared", "<!DOCTYPE p [<!ENTITY e \"<a>&e;</a>\">]><p>&e;</p>", false},
        {"reference cut at the end", "<Parameters a=\"&#x", false},
        {"reference cut in text", "<Parameters>&#x4", false},
        {"instruction before an element", stateWith ("<?pi?><x/>"), true},
        {"character cut by the end", utf8 ("<Parameters a=\"\xe4\x80"), false},
        {"a lead byte without its continuation", utf8 ("<Parameters a=\"\xc2.\"/>"), false},
        {"whole characters", utf8 ("<Parameters uiWidth=\"1234\" a=\"\xe4\x80\x80\xf0\x9f\x8e\xb8\"/>"), true},
        {"an overlong form", utf8 ("<Parameters a=\"\xc0\xae\"/>"), false},
        {"a surrogate", utf8 ("<Parameters a=\"\xed\xa0\x80\"/>"), false},
        {"beyond U+10FFFF", utf8 ("<Parameters a=\"\xf4\x90\x80\x80\"/>"), false},
        {"not UTF-8 inside a comment", stateWith (utf8 ("<!--\xed\xa0\x80-->")), false},
        {"text too large", stateWith ("<!--" + juce::String::repeatedString ("x", 1 << 20) + "-->"), false},
        {"text large but allowed", stateWith ("<!--" + juce::String::repeatedString ("x", 1000000) + "-->"), true},
        {"a stray quote in a tag", stateWith ("<x \"" + nested (40)), false},
        {"ampersands without end", "<Parameters>" + juce::String::repeatedString ("&", 200000), false},

        // Verdicts that changed with expat (strict XML):
        // was accepted (JUCE read markup in a quoted value as text)
        {"markup in quoted values", stateWith ("<x v=\"" + nested (3) + "\"/>"), false},
        // was accepted (JUCE stopped reading after the root element)
        {"text after the root element", stateWith ({}) + "<a/>", false},
        // was accepted when nested shallowly (JUCE read "&...;" as the name of an unknown entity)
        {"a stray reference wrapping elements", stateWith ("&" + nested (3) + ";"), false},
        // was accepted (JUCE ignored a document type declaration without entities)
        {"a declaration without entities", "<!DOCTYPE Parameters><Parameters uiWidth=\"1234\"/>", false},
        // was refused (JUCE's parser looped for ever on it)
        {"instruction before text", stateWith ("<?pi?>text"), true},
        // was accepted (JUCE read the control character as it is)
        {"a literal control character", stateWith ("<x v=\"\x01\"/>"), false},
        // was accepted (JUCE read an unknown entity's name as text)
        {"an unknown entity", stateWith ("<x v=\"&nbsp;\"/>"), false},
        // was accepted (JUCE read &#0; as nothing)
        {"a reference to character 0", stateWith ("<x v=\"&#0;\"/>"), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The processor ignores every rejected blob and restores every accepted one.
        ProcessorFixture f;
        f.setRaw ("gain", 6.0f);
        const auto before = saveState (f.processor);
        const auto blob = TestStateBlob::fromXml (c.xml);
        const auto read = StateXmlReader::readBlob (blob.getData(), blob.getSize());
        EXPECT_EQ (read.root != nullptr, c.accepted) << read.problem;
        restore (f.processor, blob);

        if (!c.accepted)
        {
            EXPECT_TRUE (read.problem.isNotEmpty());
            EXPECT_EQ (saveState (f.processor), before);
        }
        else if (c.xml.contains ("uiWidth=\"1234\""))
        {
            EXPECT_EQ (f.processor.getEditorSize().width, 1234);
        }
    }
}

TEST (State, TheReaderTakesTheTextAsTheEnvelopeAnnouncesIt)
{
    // Only what the envelope announces counts, up to the first zero byte.
    auto blob = TestStateBlob::fromXml (stateWith ({}) + nested (100));
    static_cast<char*> (blob.getData())[8 + stateWith ({}).getNumBytesAsUTF8()] = 0;
    EXPECT_NE (StateXmlReader::readBlob (blob.getData(), blob.getSize()).root, nullptr);

    blob = TestStateBlob::fromXml (stateWith ({}) + nested (100));
    static_cast<juce::uint32*> (blob.getData())[1] = (juce::uint32) stateWith ({}).getNumBytesAsUTF8();
    EXPECT_NE (StateXmlReader::readBlob (blob.getData(), blob.getSize()).root, nullptr);

    // No envelope or no text: nothing to read, and nothing said against it.
    const auto text = stateWith ({});
    for (const auto& read : {StateXmlReader::readBlob (text.toRawUTF8(), text.getNumBytesAsUTF8()),
                             StateXmlReader::readBlob (nullptr, 0), StateXmlReader::readBlob ("VC2!\0\0\0\0<", 9)})
    {
        EXPECT_EQ (read.root, nullptr);
        EXPECT_TRUE (read.problem.isEmpty());
    }

    // Where expat stopped, for the renderer to name: the name in the end tag, counted from 1.
    const auto read = StateXmlReader::readText ("<Parameters>\n  <PARAM id=\"gain\"></Parameters>", 46);
    EXPECT_EQ (read.problem, "mismatched tag");
    EXPECT_EQ (read.line, 2);
    EXPECT_EQ (read.column, 22);
}

TEST (State, WhitespaceInValuesReadsAsXmlSaysWhileOurOwnEscapesRoundTrip)
{
    // A literal tab, CR or LF in a value reads as a space, CR LF as one (JUCE's parser kept them);
    // JUCE's writer escapes all three, so what it wrote keeps them.
    ProcessorFixture f;
    restore (f.processor, TestStateBlob::fromXml ("<Parameters a=\"1\t2\r\n3\" b=\"1&#9;2&#13;&#10;3\"/>"));
    EXPECT_EQ (f.processor.parameterState.state["a"].toString(), "1 2 3");
    EXPECT_EQ (f.processor.parameterState.state["b"].toString(), "1\t2\r\n3");
}

TEST (State, ForeignTextWithCharactersXmlForbidsLoadsAndSavesAsItWas)
{
    // JUCE's writer turns a control character, a lone surrogate, U+FFFE, U+FFFF or a code point
    // beyond U+10FFFF in an attribute into a character reference that XML forbids. Such a state,
    // kept from elsewhere and saved by this plug-in, loads as before: with the same characters, and
    // saved again byte for byte.
    const juce::juce_wchar kept[] = {'a',    0x01, 0x1f, 0x0b, 0xd800, 0xdfff, 0xfffe,   0xffff, 0xfdd0,
                                     0xfdd0, '1',  ';',  0x08, 0xfdd0, ';',    0x110000, 'z'};
    juce::String foreign;
    for (auto c : kept)
        foreign += c;

    ProcessorFixture f;
    f.processor.parameterState.state.setProperty ("note", foreign, nullptr);
    juce::ValueTree child{"Scene"};
    child.setProperty ("name", juce::String::charToString (0x02) + "&#1;", nullptr);
    f.processor.parameterState.state.appendChild (child, nullptr);
    const auto saved = saveState (f.processor);
    EXPECT_TRUE (xmlText (saved).contains ("note=\"a&#1;&#31;&#11;&#55296;&#57343;&#65534;&#65535;&#64976;"))
        << xmlText (saved);

    TEVRAudioProcessor other;
    restore (other, saved);
    EXPECT_EQ (other.parameterState.state["note"].toString(), foreign);
    EXPECT_EQ (other.parameterState.state.getChildWithName ("Scene")["name"].toString(),
               juce::String::charToString (0x02) + "&#1;");
    EXPECT_EQ (saveState (other), saved);

    // The same references where markup ignores text change nothing; a marker character of the
    // text itself, with or without such references, stays as it is.
    const auto withMarker =
        TestStateBlob::fromXml ("<Parameters a=\"&#64976;1;\" b=\"&#1;\"><!-- &#1; --><![CDATA[&#2;]]></Parameters>");
    restore (other, withMarker);
    EXPECT_EQ (other.parameterState.state["a"].toString(), juce::String::charToString (0xfdd0) + "1;");
    EXPECT_EQ (other.parameterState.state["b"].toString(), juce::String::charToString (0x01));
    restore (other, TestStateBlob::fromXml ("<Parameters a=\"&#64976;1;\"/>"));
    EXPECT_EQ (other.parameterState.state["a"].toString(), juce::String::charToString (0xfdd0) + "1;");
}
