-- Ardour's Lua session tool: MODE=create makes a session in SESSION_DIR with
-- one MIDI track "T" (with vela.blocks on it when WITH_PLUGIN=1) and saves
-- it; MODE=load loads it, connects the track's MIDI output to MONITOR_PORT,
-- lets it run for two seconds and closes it. With the plug-in, create sets
-- its Scale and Transpose parameters (2 and 5) and prints the input
-- parameters Ardour lists; load prints the two values as Ardour reads them back.
local dir = os.getenv("SESSION_DIR")
AudioEngine:set_backend("JACK", "", "")
assert(AudioEngine:start(false) == 0, "Ardour could not start on the JACK server")
if os.getenv("MODE") == "create" then
  local s = create_session(dir, "vela", 48000)
  assert(s, "no session")
  local midi = ARDOUR.DataType("midi")
  local track = s:new_midi_track(ARDOUR.ChanCount(midi, 1), ARDOUR.ChanCount(midi, 1), true, ARDOUR.PluginInfo(),
                                 nil, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true,
                                 false):front()
  if os.getenv("WITH_PLUGIN") == "1" then
    local plugin = ARDOUR.LuaAPI.new_plugin(s, "vela.blocks", ARDOUR.PluginType.VST3, "")
    assert(not plugin:isnil(), "Ardour did not find vela.blocks")
    assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "the plug-in was not added")
    local p = plugin:to_insert():plugin(0)
    for i = 0, p:parameter_count() - 1 do
      if p:parameter_is_input(i) then print("parameter " .. i .. ": " .. p:parameter_label(i)) end
    end
    assert(ARDOUR.LuaAPI.set_processor_param(plugin, 0, 2), "Scale not set")
    assert(ARDOUR.LuaAPI.set_processor_param(plugin, 1, 5), "Transpose not set")
  end
  ARDOUR.LuaAPI.usleep(500000)
  s:save_state("", false, false, false, false, false)
else
  local s = load_session(dir, "vela")
  assert(s, "the session did not load")
  local track = s:route_by_name("T")
  assert(not track:isnil(), "no track T")
  assert(track:output():midi(0):connect(os.getenv("MONITOR_PORT")) == 0, "cannot connect the monitor")
  ARDOUR.LuaAPI.usleep(2000000)
  local plugin = track:nth_plugin(0)
  if not plugin:isnil() then
    print("scale " .. ARDOUR.LuaAPI.get_processor_param(plugin, 0, true) .. " transpose " ..
          ARDOUR.LuaAPI.get_processor_param(plugin, 1, true))
  end
end
close_session()
print("done")
