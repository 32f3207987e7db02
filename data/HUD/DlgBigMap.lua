-- The world map's region buttons show their zone on the big map.
function OnRegionMeadow(id)
    SetBigMap(3)
end
