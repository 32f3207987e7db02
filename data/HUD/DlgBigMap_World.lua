-- The world map's region buttons: each shows the map of its region.
function OnRegionMeadow(id)
    SetBigMap(3)
end
