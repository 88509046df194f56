-- First pass: a new session with one track per case, the master bus widened so that every
-- track has master channels of its own. Run by ardour7-lua; CASES, SESSION_DIR and SESSION_NAME
-- come from the generated cases file.
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (1024)
assert (create_session (SESSION_DIR, SESSION_NAME, 48000), "cannot create the session")

local total = 0
for _, case in ipairs (CASES) do
	total = total + case.channels
end

local master = Session:master_out ()
while master:n_inputs ():n_audio () < total do
	master:input ():add_port ("", nil, ARDOUR.DataType ("audio"))
end
while master:n_outputs ():n_audio () < total do
	master:output ():add_port ("", nil, ARDOUR.DataType ("audio"))
end

for _, case in ipairs (CASES) do
	local tracks = Session:new_audio_track (case.channels, case.channels, nil, 1, case.name, -1,
	                                        ARDOUR.TrackMode.Normal, false)
	assert (tracks:size () == 1, "cannot add track " .. case.name)
	-- Strict I/O, as new tracks have in Ardour's default configuration: the track keeps its
	-- channel count through the plug-in.
	tracks:front ():set_strict_io (true)
end

-- Region fades, declicks on start and stop: off, so the export is the processed file as it is.
Session:cfg ():set_use_region_fades (false)
Session:cfg ():set_use_transport_fades (false)
Session:cfg ():set_use_monitor_fades (false)

assert (Session:save_state ("", false, false, false, false, false) == 0, "cannot save")
close_session ()
