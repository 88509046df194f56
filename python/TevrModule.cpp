// tevr._tevr: the amp and tevr-render's per-file render for Python. The package tevr wraps it with
// the argument checks and the documentation users see; this file only converts.
#include "python/AmpEngine.h"

#include "processor/FactoryPresets.h"
#include "render/OfflineHost.h"
#include "render/AudioFiles.h"
#include "render/Automation.h"
#include "render/ToolError.h"

#include <juce_events/juce_events.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

using namespace tevr;

namespace py = pybind11;

namespace
{
    using Audio = py::array_t<float, py::array::c_style>;

    // The package hands over C-contiguous float32 arrays of shape (channels, n).
    juce::AudioBuffer<float> toBuffer (const Audio& audio)
    {
        // The array must have two dimensions: shape (1) on a one-dimensional array makes pybind11
        // raise instead of reading past the shape.
        const auto numChannels = (int) audio.shape (0);
        const auto numSamples = (int) audio.shape (1);
        // The buffer gets its own copy of the samples. The engine can therefore change them in
        // place, and with the interpreter lock released, without touching the caller's array.
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        // Row by row, relying on the C-contiguous layout: for shape (2, 256), channel 1 starts at
        // float 256. The casts to size_t keep that product out of int arithmetic.
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, audio.data() + (size_t) channel * (size_t) numSamples, numSamples);

        return buffer;
    }

    // The reverse of toBuffer. It allocates a Python object, so the caller must hold the
    // interpreter lock; the bindings below call it only after their release scope has closed.
    Audio toArray (const juce::AudioBuffer<float>& buffer)
    {
        Audio audio ({(py::ssize_t) buffer.getNumChannels(), (py::ssize_t) buffer.getNumSamples()});

        // A new array_t is C-contiguous, so channel c starts at c * numSamples here too. The size
        // comes from the buffer, not from the input it was made from.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            std::copy_n (buffer.getReadPointer (channel), buffer.getNumSamples(),
                         audio.mutable_data() + (size_t) channel * (size_t) buffer.getNumSamples());

        return audio;
    }

    // Turns a raw value, in the parameter's own units and not 0 to 1, into the Python type that
    // fits the parameter: str for a choice, bool for a switch, float for the rest.
    // describeParameters, describePresets and get_value all go through it, so the three agree on
    // types.
    py::object describeValue (juce::RangedAudioParameter& parameter, float raw)
    {
        // The raw value of a choice is its index. It is cut to an int and then held inside the
        // list: with four choices, 2.0 gives the third name and 7.0 the last.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
            return py::str (choice->choices[juce::jlimit (0, choice->choices.size() - 1, (int) raw)].toStdString());

        if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
            return py::bool_ (raw >= 0.5f);

        // Anything that is neither a choice nor a switch is reported as a plain number.
        return py::float_ (raw);
    }

    // One dict per parameter in host order: what it is, its range, default and current value.
    py::list describeParameters (TEVRAudioProcessor& processor)
    {
        py::list list;

        // getParameter returns null for an ID the processor does not have, and the result is used
        // unchecked. Each ID in ParameterIDs::all must therefore exist in the processor's layout.
        for (auto* id : ParameterIDs::all)
        {
            auto* parameter = processor.parameterState.getParameter (id);
            const auto& range = parameter->getNormalisableRange();
            py::dict entry;
            entry["id"] = id;
            entry["name"] = parameter->getName (64).toStdString();

            // A choice is the one kind with an extra key, "choices", whose order gives the index
            // that the raw value refers to. Switches and numbers have no such key.
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            {
                entry["kind"] = "choice";
                py::list names;

                for (const auto& name : choice->choices)
                    names.append (name.toStdString());

                entry["choices"] = names;
            }
            else
            {
                entry["kind"] = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr ? "switch" : "number";
            }

            entry["min"] = range.start;
            entry["max"] = range.end;
            entry["step"] = range.interval;
            entry["unit"] = parameter->getLabel().toStdString();
            // getDefaultValue is normalised to 0 to 1, while describeValue wants raw units, hence
            // the conversion. With a linear range of -20 to 20, a default of 0.5 becomes 0.0.
            entry["default"] = describeValue (*parameter, range.convertFrom0to1 (parameter->getDefaultValue()));
            // Already in raw units, so it is passed on without the conversion the default needs.
            entry["current"] = describeValue (*parameter, OfflineHost::getRaw (processor, id));
            list.append (entry);
        }

        return list;
    }

    // The processor here only supplies the parameter types for describeValue. The values come
    // straight from the preset table, and no preset is applied.
    py::list describePresets()
    {
        py::list list;
        TEVRAudioProcessor processor;

        for (const auto& preset : FactoryPresets::all)
        {
            py::dict settings;

            // preset.values and ParameterIDs::all are read with the same index. Reordering one
            // without the other would attach values to the wrong parameters.
            for (size_t i = 0; i < FactoryPresets::numParameters; ++i)
            {
                auto* parameter = processor.parameterState.getParameter (ParameterIDs::all[i]);
                settings[ParameterIDs::all[i]] = describeValue (*parameter, preset.values[i]);
            }

            py::dict entry;
            entry["name"] = preset.name;
            entry["slug"] = preset.slug;
            entry["description"] = preset.description;
            entry["settings"] = settings;
            list.append (entry);
        }

        return list;
    }

    // The match is exact, including case. Any other name throws AmpEngine::Error, which reaches
    // Python as a ValueError.
    SampleFormat toFormat (const std::string& name)
    {
        if (name == "int24")
            return SampleFormat::int24;

        if (name == "float32")
            return SampleFormat::float32;

        throw AmpEngine::Error ("format", "expected int24 or float32, got '" + name + "'");
    }

    // Trace values per parameter, as float32 arrays.
    py::dict toDict (const ParameterTrace& trace)
    {
        py::dict result;

        // Each trace is copied into an array of its own, so the arrays stay valid after the
        // ParameterTrace is gone. Like toArray, this needs the interpreter lock.
        for (size_t i = 0; i < trace.getIds().size(); ++i)
        {
            const auto& values = trace.getValues (i);
            py::array_t<float> array ((py::ssize_t) values.size());
            std::copy (values.begin(), values.end(), array.mutable_data());
            result[trace.getIds()[i].toRawUTF8()] = array;
        }

        return result;
    }

    // Checks the IDs while converting them, so an unknown one is reported before the trace is made
    // and before any audio is processed.
    std::vector<juce::String> toIds (const std::vector<std::string>& ids)
    {
        std::vector<juce::String> result;

        for (const auto& id : ids)
        {
            // The table holds C strings and id is a std::string, so the comparison is by content,
            // not by pointer.
            if (std::find (std::begin (ParameterIDs::all), std::end (ParameterIDs::all), id) ==
                std::end (ParameterIDs::all))
                throw AmpEngine::Error (id, "unknown parameter");

            // A repeated ID is let through; the dict built by toDict can still hold only one entry
            // for it.
            result.push_back (juce::String::fromUTF8 (id.c_str()));
        }

        return result;
    }
} // namespace

// The body runs when Python imports the module. JUCE is initialised in it before any binding can
// be called, because several of them construct a TEVRAudioProcessor.
PYBIND11_MODULE (_tevr, module)
{
    module.doc() = "TEV-R v1.1's processor and renderer; use the package tevr, which wraps this module.";
    module.attr ("product") = JucePlugin_Name;
    module.attr ("__version__") = JucePlugin_VersionString;

    // The processor's parameters and timers expect JUCE's message manager, as in tevr-render.
    // It lives as long as the process.
    juce::initialiseJuce_GUI();

    // pybind11 tries translators from the newest to the oldest. Each one rethrows the exception
    // and catches only its own type; anything else escapes, which tells pybind11 to try the next.
    py::register_exception_translator (
        [] (std::exception_ptr pointer)
        {
            try
            {
                // Rethrowing a null exception_ptr is undefined behaviour, hence the test.
                if (pointer)
                    std::rethrow_exception (pointer);
            }
            catch (const AmpEngine::Error& error)
            {
                PyErr_SetString (PyExc_ValueError, error.what());
            }
        });

    // What tevr-render reports as "tevr-render: SUBJECT: PROBLEM" arrives as "SUBJECT: PROBLEM".
    static py::exception<ToolError> renderError (module, "RenderError", PyExc_ValueError);
    // The translator is passed as a plain function pointer, so its lambda cannot capture. That is
    // why renderError is static. RenderError derives from ValueError, so Python code that catches
    // ValueError gets both kinds of failure.
    py::register_exception_translator (
        [] (std::exception_ptr pointer)
        {
            try
            {
                if (pointer)
                    std::rethrow_exception (pointer);
            }
            catch (const ToolError& error)
            {
                renderError (error.what());
            }
        });

    module.attr ("min_sample_rate") = AudioFiles::minimumSampleRate;
    module.attr ("max_sample_rate") = AudioFiles::maximumSampleRate;
    // Becomes a Python list of str in the same order as ParameterIDs::all, which is also the order
    // of the dicts from describeParameters.
    module.attr ("parameter_ids") =
        py::cast (std::vector<std::string> (std::begin (ParameterIDs::all), std::end (ParameterIDs::all)));

    module.def (
        "parameters",
        []
        {
            // A new processor per call, so "current" shows the values a processor starts with and
            // not those of any Engine.
            TEVRAudioProcessor processor;
            return describeParameters (processor);
        },
        "The parameters with their defaults, in host order.");
    module.def ("presets", &describePresets, "The factory presets with their settings.");
    module.def (
        "probe",
        [] (const std::string& path) -> py::object
        {
            // A ToolError, such as for a missing, unsupported or truncated file, becomes None here
            // instead of RenderError. Other exceptions still reach Python. An MP3 is decoded to
            // its end to count its frames, so this can take longer than reading a header.
            try
            {
                const auto info = AudioFiles::probe (juce::String::fromUTF8 (path.c_str()));
                return py::make_tuple (info.numSamples, info.sampleRate);
            }
            catch (const ToolError&)
            {
                return py::none();
            }
        },
        py::arg ("path"), "(frames, sample rate) of an input as tevr-render reads it, or None when it cannot.");
    module.def (
        "read_automation",
        [] (const std::string& path)
        {
            // The rows are checked against this temporary processor's parameters, so reading a
            // file needs no Engine and changes none.
            TEVRAudioProcessor processor;
            const auto rows = Automation::load (juce::String::fromUTF8 (path.c_str()), processor.parameterState, {});
            std::vector<std::tuple<double, std::string, std::string>> result;

            // pybind11 has no conversion for juce::String, so the texts become std::string. The
            // tuples have the form that render_file takes as its automation.
            for (const auto& row : rows)
                result.emplace_back (row.seconds, row.setting.id.toStdString(), row.valueText.toStdString());

            return result;
        },
        py::arg ("path"),
        "The rows of an automation file (seconds, ID, value as written), read and checked as tevr-render's "
        "--automation reads them; raises RenderError naming the file and line.");

    // Both constructor arguments are required from Python. "check" and "check_automation" only
    // parse, while "set" parses first and then applies the result, so a value that fails to parse
    // throws before the engine's set is reached.
    py::class_<AmpEngine> (module, "Engine")
        .def (py::init<double, int>(), py::arg ("sample_rate"), py::arg ("block_size"))
        .def (
            "check",
            [] (AmpEngine& engine, const std::string& id, const std::string& text)
            { return engine.parse (id, text).rawValue; },
            "Checks a setting as --set does; returns its raw value, or raises ValueError.")
        .def (
            "check_automation",
            [] (AmpEngine& engine, const std::string& id, const std::string& text)
            { return engine.parseAutomation (id, text).rawValue; },
            "Checks a value as a row of --automation is; returns its raw value, or raises ValueError.")
        .def ("set", [] (AmpEngine& engine, const std::string& id, const std::string& text)
              { engine.set (engine.parse (id, text)); })
        .def ("apply_preset", &AmpEngine::applyPreset)
        .def ("get", &AmpEngine::getRaw)
        .def ("get_value",
              [] (AmpEngine& engine, const std::string& id)
              {
                  // The raw value alone does not say whether it is a choice, a switch or a number,
                  // so the processor is looked up through inspect. The callback hands its result
                  // back through the captured reference.
                  const auto raw = engine.getRaw (id);
                  py::object value;
                  engine.inspect ([&] (TEVRAudioProcessor& processor)
                                  { value = describeValue (*processor.parameterState.getParameter (id), raw); });
                  return value;
              })
        .def ("describe",
              [] (AmpEngine& engine)
              {
                  // The same dicts as the module's "parameters", but "current" holds this engine's
                  // values.
                  py::list list;
                  engine.inspect ([&] (TEVRAudioProcessor& processor) { list = describeParameters (processor); });
                  return list;
              })
        .def_property_readonly ("state",
                                [] (AmpEngine& engine)
                                {
                                    // py::bytes copies the data, so the blob only has to live
                                    // until the return. The size is passed explicitly because the
                                    // state may contain zero bytes.
                                    const auto blob = engine.getState();
                                    return py::bytes (static_cast<const char*> (blob.getData()), blob.getSize());
                                })
        .def ("set_state",
              [] (AmpEngine& engine, const py::bytes& data)
              {
                  // Copies by length, not up to the first zero byte, so a state read from the
                  // "state" property comes back whole. MemoryBlock then takes a copy of its own.
                  const auto text = std::string (data);
                  engine.setState (juce::MemoryBlock (text.data(), text.size()));
              })
        .def_property ("sample_rate", &AmpEngine::getSampleRate, &AmpEngine::setSampleRate)
        .def_property ("block_size", &AmpEngine::getBlockSize, &AmpEngine::setBlockSize)
        .def ("latency", &AmpEngine::getLatency, py::arg ("channels"))
        .def_property_readonly ("streaming", &AmpEngine::isStreaming)
        .def (
            "process",
            [] (AmpEngine& engine, const Audio& audio, double rate, bool compensate,
                const AmpEngine::BlockValues& automation,
                const std::optional<std::vector<std::string>>& trace) -> py::object
            {
                // Everything that reads Python memory or can reject an argument happens while the
                // interpreter lock is still held: the automation, the copy of the audio and the
                // trace's IDs.
                const auto events = engine.makeAutomation (automation);
                auto buffer = toBuffer (audio);
                std::optional<ParameterTrace> recorded;

                // None means no trace. An empty list is different: recorded is still created, and
                // the caller gets a tuple instead of a bare array.
                if (trace.has_value())
                    recorded.emplace (toIds (*trace));

                {
                    // Other Python threads can run while the engine works. Nothing in this scope
                    // may touch a Python object: buffer, events and recorded are all C++ values.
                    // If the engine throws, the lock is taken again during unwinding, before the
                    // translators run.
                    py::gil_scoped_release release;
                    engine.processWhole (buffer, rate, compensate, events, recorded ? &*recorded : nullptr);
                }

                // buffer was processed in place and now holds the output.
                if (recorded)
                    return py::make_tuple (toArray (buffer), toDict (*recorded));

                return toArray (buffer);
            },
            py::arg ("audio"), py::arg ("rate"), py::arg ("compensate"),
            py::arg ("automation") = AmpEngine::BlockValues{}, py::arg ("trace") = py::none(),
            "automation: (ID, the curve's values at each block's first sample) pairs; trace: the IDs to "
            "trace, which returns (audio, {ID: values per sample}).")
        .def (
            "render_file",
            [] (AmpEngine& engine, const std::string& input, const std::string& output, const std::string& format,
                bool overwrite, const std::vector<std::tuple<double, std::string, std::string>>& automation,
                const std::optional<std::vector<std::string>>& trace)
            {
                // Each row is built through the engine before rendering starts, so one that
                // makeRow rejects stops the call before renderFile is reached.
                std::vector<AutomationRow> rows;

                for (const auto& [seconds, id, text] : automation)
                    rows.push_back (engine.makeRow (seconds, id, text));

                // Converted before the render as well, so a wrong format name raises before the
                // output path is used.
                const auto sampleFormat = toFormat (format);
                std::optional<ParameterTrace> recorded;

                if (trace.has_value())
                    recorded.emplace (toIds (*trace));

                // Declared outside the release scope because the dict below can only be built once
                // the lock is held again.
                FileRender::Result result;

                {
                    py::gil_scoped_release release;
                    result = engine.renderFile (juce::String::fromUTF8 (input.c_str()),
                                                juce::File (juce::String::fromUTF8 (output.c_str())), sampleFormat,
                                                overwrite, rows, recorded ? &*recorded : nullptr);
                }

                py::dict info;
                info["frames"] = result.numSamples;
                info["channels"] = result.numChannels;
                info["sample_rate"] = result.sampleRate;
                info["latency"] = result.latencySamples;

                // The key is present whenever a list of IDs was given, even an empty one, and
                // absent for None.
                if (recorded)
                    info["trace"] = toDict (*recorded);

                return info;
            },
            py::arg ("input"), py::arg ("output"), py::arg ("format"), py::arg ("overwrite"),
            py::arg ("automation") = std::vector<std::tuple<double, std::string, std::string>>{},
            py::arg ("trace") = py::none(),
            "Renders an input file into a WAV file with this sound, as tevr-render renders one input; automation "
            "rows are (seconds, ID, value as --set takes it). Returns frames, channels, sample_rate, latency "
            "(and trace when IDs are given); raises RenderError in tevr-render's words.")
        .def ("process_chunk",
              [] (AmpEngine& engine, const Audio& audio, double rate, bool compensate)
              {
                  // Unlike "process", the output is a buffer of its own, and the returned array
                  // takes its shape from that buffer and not from the input.
                  const auto buffer = toBuffer (audio);
                  juce::AudioBuffer<float> output;

                  {
                      py::gil_scoped_release release;
                      output = engine.processChunk (buffer, rate, compensate);
                  }

                  return toArray (output);
              })
        .def ("flush",
              [] (AmpEngine& engine) -> py::object
              {
                  // None tells the caller that no stream was open, which an array without frames
                  // could not.
                  if (!engine.isStreaming())
                      return py::none();

                  juce::AudioBuffer<float> output;

                  {
                      // As in "process": the lock is released for the engine call alone and is
                      // back before toArray allocates.
                      py::gil_scoped_release release;
                      output = engine.flush();
                  }

                  return toArray (output);
              })
        .def ("reset", &AmpEngine::resetStream);
}
