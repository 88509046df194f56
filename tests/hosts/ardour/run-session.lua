-- Second pass, on the session that holds the imported files: inserts the plug-ins, sets their
-- parameters through Ardour's own controls, wires every track one to one into the master bus,
-- exports, and then plays in real time. Prints what it sees as "key value" lines for the driver.
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (1024)
assert (load_session (SESSION_DIR, SESSION_NAME), "cannot load the session")

local function plugin_latency (route)
	local proc = route:nth_plugin (0)
	if proc:isnil () then return 0 end
	return proc:signal_latency ()
end

local function wait_cycles (n)
	for _ = 1, n do
		ARDOUR.LuaAPI.wait_for_process_callback (1, 1)
	end
end

local master = Session:master_out ()
master:panner_shell ():set_bypassed (true)
local next_master_port = 0

for _, case in ipairs (CASES) do
	local route = Session:route_by_name (case.name)
	assert (not route:isnil (), "no track " .. case.name)

	if case.format ~= "none" then
		local types = { LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 }
		local proc = ARDOUR.LuaAPI.new_plugin (Session, case.plugin, types[case.format], "")
		assert (not proc:isnil (), "Ardour cannot find the " .. case.format .. " plug-in " .. case.plugin)
		assert (route:add_processor_by_index (proc, 0, nil, true) == 0, "cannot insert the plug-in on " .. case.name)

		-- Let the plug-in run a few cycles before its controls are moved, as a user would.
		wait_cycles (4)

		-- Parameters through the controls a user's knob or automation would move: a VST3's
		-- and an LV2's (its control ports) by their names.
		local insert = proc:to_insert ()
		local plugin = insert:plugin (0)
		local automatable = insert:to_automatable ()

		-- A factory preset as a user picks it from the plug-in's preset menu: Ardour must list
		-- every one (the list its menu shows is not bound in Lua: the plug-in's info reads the
		-- same files), then load the one asked for by its label.
		if case.list_presets then
			local listed = {}
			for preset in plugin:get_info ():get_presets (false):iter () do
				assert (FACTORY_PRESETS[preset.label], case.name .. ": Ardour lists a preset not in the factory table: " .. preset.label)
				listed[preset.label] = true
			end
			for name in pairs (FACTORY_PRESETS) do
				assert (listed[name], case.name .. ": Ardour does not list the factory preset " .. name)
			end
			print ("presets-listed", case.name)
		end
		if case.preset ~= "" then
			local preset = plugin:preset_by_label (case.preset)
			assert (preset and preset.valid, case.name .. ": no preset " .. case.preset .. " on the plug-in")
			assert (plugin:load_preset (preset), case.name .. ": cannot load the preset " .. case.preset)
			print ("preset", case.name, preset.label, preset.uri)
			wait_cycles (4)
		end
		for _, setting in ipairs (case.settings) do
			local id, label, value = setting[1], setting[2], setting[3]
			local found = false
			for parameter in automatable:all_automatable_params ():iter () do
				local control = automatable:automation_control (parameter, false)
				local name = control:name ()
				if name == label then
					control:set_value (value, PBD.GroupControlDisposition.NoGroup)
					found = true
				end
			end
			assert (found, case.name .. ": no control for " .. id)
		end
		print ("io", case.name, insert:input_streams ():n_audio (), insert:output_streams ():n_audio (),
		       plugin:get_info ().n_inputs:n_audio (), plugin:get_info ().n_outputs:n_audio ())
	end

	-- The panner would spread a mono track over two channels and scale a stereo one: bypassed,
	-- each output goes to its own master input, and from there to the master output of that number.
	route:panner_shell ():set_bypassed (true)
	route:output ():disconnect_all (nil)
	for c = 0, case.channels - 1 do
		route:output ():audio (c):connect (master:input ():audio (next_master_port):name ())
		next_master_port = next_master_port + 1
	end
end

-- Let the plug-ins settle on silence, as a user's session would before an export.
wait_cycles (20)
for _, case in ipairs (CASES) do
	print ("latency-before-export", case.name, plugin_latency (Session:route_by_name (case.name)))
end

local export = Session:simple_export ()
export:set_folder (EXPORT_DIR)
export:set_name ("first")
export:set_range (Session:current_start_sample (), Session:current_end_sample ())
assert (export:set_preset (EXPORT_PRESET), "no export preset " .. EXPORT_PRESET)
assert (export:run_export (), "the export failed")

for _, case in ipairs (CASES) do
	print ("latency-after-export", case.name, plugin_latency (Session:route_by_name (case.name)))
end

-- Real-time playback after the export: the render quality must be gone again.
Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
wait_cycles (40)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
wait_cycles (5)
for _, case in ipairs (CASES) do
	print ("latency-after-playback", case.name, plugin_latency (Session:route_by_name (case.name)))
end

assert (Session:save_state ("", false, false, false, false, false) == 0, "cannot save")
close_session ()
