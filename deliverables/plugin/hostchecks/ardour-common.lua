-- What the host checks' sessions in ardour7-lua share: loaded with dofile
-- by the scripts beside it, which it answers as a table.
local common = {}

-- A session's objects held by the script (tracks, plug-ins, ports) must go
-- before the session does: the work on one runs in a function, and what it
-- leaves behind is collected before the session closes.
function common.closeSession()
  collectgarbage("collect")
  close_session()
end

function common.fail(why)
  print("failed: " .. why)
  common.closeSession()
  os.exit(1)
end

function common.waitFor(condition, seconds)
  for _ = 1, seconds * 100 do
    if condition() then return true end
    ARDOUR.LuaAPI.usleep(10000)
  end
  return condition()
end

-- The scanned VST 2 plug-in of the given name.
function common.plugin(name)
  for p in ARDOUR.LuaAPI.list_plugins():iter() do
    if p.type == ARDOUR.PluginType.LXVST and p.name == name then return p end
  end
  common.fail(name .. " is not among the LXVST plug-ins")
end

-- A MIDI track of the given name with the plug-in as its instrument.
function common.briselTrack(session, name)
  local info = common.plugin("Brisel 3")
  local track = session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, name,
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front()
  if not track or track:nth_plugin(0):isnil() then common.fail("no track with the plug-in") end
  return track
end

-- The notes come through Ardour's virtual keyboard port, as a player's keys
-- would: its only input. Answers a function that sends the bytes of a list
-- from its index on.
function common.keyboardInto(track)
  local keyboard
  local _, ports = AudioEngine:get_ports(ARDOUR.DataType("midi"), ARDOUR.PortList())
  for p in ports[2]:iter() do
    if p:name() == "x-virtual-keyboard" then keyboard = p end
  end
  if not keyboard then common.fail("no virtual keyboard port") end
  keyboard:connect(track:input():nth(0):name())
  local keys = keyboard:to_asyncmidiport()
  local parser = ARDOUR.RawMidiParser()
  return function(bytes, from)
    for k = from or 1, #bytes do
      if parser:process_byte(bytes[k]) then keys:write(parser:midi_buffer(), parser:buffer_size(), 0) end
    end
  end
end

function common.startRecording(session, track)
  track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
  session:maybe_enable_record(false)
  session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  if not common.waitFor(function() return session:actively_recording() end, 10) then
    common.fail("the transport does not record")
  end
end

function common.stopRecording(session, track)
  session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  if not common.waitFor(function() return not session:transport_rolling() end, 10) then
    common.fail("the transport does not stop")
  end
  -- The capture is written out after the stop; Ardour's recorder must be
  -- done with it before the record state changes again.
  common.waitFor(function() return track:playlist():region_list():size() > 0 end, 10)
  ARDOUR.LuaAPI.usleep(500000)
  session:disable_record(false, false)
  track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
  ARDOUR.LuaAPI.usleep(500000)
end

-- Prints "region <notes>", the notes the track's regions hold; fails on
-- none. Answers the sample where the last region ends.
function common.recordedNotes(track)
  local notes, finish = 0, 0
  for region in track:playlist():region_list():iter() do
    local midi = region:to_midiregion()
    if not midi:isnil() then
      for _ in ARDOUR.LuaAPI.note_list(midi:model()):iter() do notes = notes + 1 end
      finish = math.max(finish, (region:position() + region:length()):samples())
    end
  end
  print("region " .. notes)
  if notes == 0 then common.fail("no notes were recorded") end
  return finish
end

return common
